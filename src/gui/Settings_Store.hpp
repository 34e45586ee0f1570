#pragma once

#include "platform/Settings.hpp"

#include <QString>

namespace varnelo {

// The settings file: INI format, in the user's configuration folder
// (~/.config/Varnelo/Varnelo.conf on Linux). Keys that are absent keep their defaults, and the
// defaults are written back so that a user finds every key to edit.
Settings load_settings();

// Where load_settings() reads from.
QString settings_file_path();

// The settings of this program run, installed once by main(); the defaults until then.
const Settings& settings();
void use_settings(Settings s);

} // namespace varnelo
