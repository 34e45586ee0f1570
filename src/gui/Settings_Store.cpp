/*
 * Loads the program's settings from an INI file in the user's scope and keeps one installed copy
 * for the run. load_settings pairs each field with a key through bind, which reads the stored
 * value or writes the field's default back, and QSettings saves those writes when the store is
 * destroyed at the end of the call. settings() reads the static copy that use_settings overwrites,
 * so references taken earlier see the new values.
 */
#include "gui/Settings_Store.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace varnelo {

namespace {

Settings& installed() {
    static Settings s;
    return s;
}

QSettings open_settings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Varnelo", "Varnelo");
}

void bind(QSettings& store, const char* key, std::string& value) {
    if (store.contains(key)) {
        value = store.value(key).toString().toStdString();
    } else {
        store.setValue(key, QString::fromStdString(value));
    }
}

void bind(QSettings& store, const char* key, int& value) {
    bool ok = false;
    const int read = store.value(key).toInt(&ok);
    // A stored number is taken only if it parses as an integer above zero; otherwise, e.g. for a
    // stored "0" or "ten", the default is written over it.
    if (store.contains(key) && ok && read > 0) {
        value = read;
    } else {
        store.setValue(key, value);
    }
}

} // namespace

Settings load_settings() {
    Settings s;
    QSettings store = open_settings();
    bind(store, "services/wikipedia", s.services.wikipedia);
    bind(store, "services/merriam_webster", s.services.merriam_webster);
    bind(store, "services/mesh", s.services.mesh);
    bind(store, "services/free_dictionary", s.services.free_dictionary);
    bind(store, "services/cambridge", s.services.cambridge);
    bind(store, "services/wiktionary", s.services.wiktionary);
    bind(store, "services/wordnet", s.services.wordnet);
    bind(store, "converter/command", s.converter_command);
    bind(store, "display/credit", s.credit);
    bind(store, "network/definition_timeout_seconds", s.definition_timeout_seconds);
    bind(store, "network/sparql_timeout_seconds", s.sparql_timeout_seconds);
    bind(store, "network/sparql_max_answer_megabytes", s.sparql_max_answer_megabytes);
    // The fallback beside the executable is applied in memory only, so an empty value stays in the
    // file.
    if (s.converter_command.empty()) {
        s.converter_command =
            QDir(QCoreApplication::applicationDirPath()).filePath("varnelo-ttl2xml").toStdString();
    }
    return s;
}

QString settings_file_path() {
    return open_settings().fileName();
}

const Settings& settings() {
    return installed();
}

void use_settings(Settings s) {
    installed() = std::move(s);
}

} // namespace varnelo
