// The desktop program with a 120 MB ontology of a million triples, step by step as an expert
// takes it: "Import Files" in the resource manager (conversion), "Annotate Text" of a biology
// chapter against the ticked dictionary, the result buttons, and a query in the SPARQL window.
// Each step runs once (offscreen); the counter gives the highest resident memory of the step.
#include "Eco_Copies.hpp"
#include "platform/Files.hpp"
#include "query/SPARQL_Window.hpp"
#include "resources/Base_Addition_Window.hpp"
#include "shell/GUI_functions.hpp"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>

namespace {

using namespace varnelo;

const std::filesystem::path shared = VARNELO_SHARED;
const std::filesystem::path workspace = VARNELO_BENCH_DATA "/window-workspace";
const std::string chapter_file = "cell-biology-openstax-biology2e-ch4-cell-structure.txt";

// The highest resident memory from here on is that of the step to come.
void reset_peak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peak_mb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) {
            return std::stod(line.substr(6)) / 1024;
        }
    }
    return 0;
}

void settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
}

template <typename T> T* find(QWidget* root, const char* name) {
    auto* found = root->findChild<T*>(name);
    if (found == nullptr) {
        throw std::runtime_error(std::string("no widget named ") + name);
    }
    return found;
}

void click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton);
    settle();
}

// The main window with the chapter (or its first `words` words) annotated against the one
// dictionary the resource manager made.
MainWindow* annotated(std::size_t words = 0) {
    auto* main = Annotator_window();
    std::string text = read_file(shared / "texts" / chapter_file);
    if (words > 0) {
        std::size_t end = 0;
        for (std::size_t i = 0; i < words && end != std::string::npos; ++i) {
            end = text.find(' ', end + 1);
        }
        text = text.substr(0, end);
    }
    main->text_box->setPlainText(QString::fromStdString(text));
    click(main->boxes.at(0));
    main->menu_entries.at("Annotate Text")->trigger();
    settle();
    return main;
}

void BM_ImportFiles(benchmark::State& state) {
    reset_peak();
    std::filesystem::remove_all("Dictionaries");
    for (auto _ : state) {
        QWidget* manager = Add(nullptr);
        importing("Knowledge_Bases/eco30.owl", manager, nullptr);
        settle();
        manager->close();
        settle();
    }
    state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_ImportFiles)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AnnotateChapter(benchmark::State& state) {
    reset_peak();
    for (auto _ : state) {
        auto* main = annotated();
        main->window->close();
        settle();
    }
    state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_AnnotateChapter)->Unit(benchmark::kMillisecond)->Iterations(1);

void press_result_button(benchmark::State& state, const char* name, std::size_t words) {
    reset_peak();
    auto* main = annotated(words);
    auto* button = find<QPushButton>(main->window, name);
    for (auto _ : state) {
        click(button);
        state.PauseTiming();
        for (auto* w : QApplication::topLevelWidgets()) {
            if (w != main->window && w->isVisible()) {
                w->close();
            }
        }
        settle();
        state.ResumeTiming();
    }
    main->window->close();
    settle();
    state.counters["peak_MB"] = peak_mb();
}

void BM_MatchedEntitiesHierarchy(benchmark::State& state) {
    press_result_button(state, "matched_entities_hierarchy", 0);
}
BENCHMARK(BM_MatchedEntitiesHierarchy)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_KgCoverage(benchmark::State& state) {
    press_result_button(state, "kg_coverage", 0);
}
BENCHMARK(BM_KgCoverage)->Unit(benchmark::kMillisecond)->Iterations(1);

// The partial search of the unmatched words against a million labels, and the window listing
// every thing each word is part of: for the first 487 words and for the whole chapter.
void BM_PartialMatches487Words(benchmark::State& state) {
    press_result_button(state, "partial_matches", 487);
}
BENCHMARK(BM_PartialMatches487Words)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PartialMatchesChapter(benchmark::State& state) {
    press_result_button(state, "partial_matches", 0);
}
BENCHMARK(BM_PartialMatchesChapter)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_QueryWindowLoadAndExecute(benchmark::State& state) {
    reset_peak();
    for (auto _ : state) {
        QWidget* window = Query_Engine();
        settle();
        click(find<QCheckBox>(window, "kb_0"));
        click(find<QPushButton>(window, "load_kg"));
        find<QTextEdit>(window, "query")
            ->setPlainText("SELECT ?type (COUNT(?s) AS ?n) WHERE { ?s a ?type } GROUP BY ?type");
        click(find<QPushButton>(window, "execute"));
        for (auto* w : QApplication::topLevelWidgets()) {
            w->close();
        }
        settle();
    }
    state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_QueryWindowLoadAndExecute)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    bench::eco_copies_file(workspace, 30);
    std::filesystem::current_path(workspace);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
