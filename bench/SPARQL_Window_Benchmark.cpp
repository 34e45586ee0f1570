// The result window of a large SELECT: subClassOf* over eco-basic.owl (30,488 rows). Opening the
// window must take about a second at most and scrolling must stay smooth.
#include "query/SPARQL_Window.hpp"

#include <QApplication>
#include <QScrollBar>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

using namespace varnelo;

const std::filesystem::path eco = VARNELO_SHARED "/ontologies/eco-basic.owl";
constexpr const char* closure = "SELECT ?c ?sup WHERE { ?c rdfs:subClassOf* ?sup }";

const sparql::Dataset& eco_graph() {
    static const sparql::Dataset graph = query::load_graph(eco);
    return graph;
}

const query::DisplayValue& closure_rows() {
    static const query::DisplayValue value = query::execute_graph(eco_graph(), closure);
    return value;
}

bool have_eco(benchmark::State& state) {
    if (!std::filesystem::exists(eco)) {
        state.SkipWithError("eco-basic.owl is not in the shared folder");
        return false;
    }
    return true;
}

// What the expert waits for after "Execute Query" on eco-basic: the file parsed, the query run
// and the window painted.
void BM_ExecuteToWindow(benchmark::State& state) {
    if (!have_eco(state)) {
        return;
    }
    for (auto _ : state) {
        const auto graph = query::load_graph(eco);
        QWidget* window = display_value(query::execute_graph(graph, closure), eco.string());
        QApplication::processEvents();
        delete window;
    }
}
BENCHMARK(BM_ExecuteToWindow)->Unit(benchmark::kMillisecond);

void BM_OpenResultWindow(benchmark::State& state) {
    if (!have_eco(state)) {
        return;
    }
    const auto& value = closure_rows();
    for (auto _ : state) {
        QWidget* window = display_value(value, "Knowledge_Bases/eco-basic.owl");
        window->repaint();
        QApplication::processEvents();
        delete window;
    }
    state.counters["rows"] = static_cast<double>(value.rows.size());
}
BENCHMARK(BM_OpenResultWindow)->Unit(benchmark::kMillisecond);

// One page down and one repaint, through the whole table.
void BM_ScrollOnePage(benchmark::State& state) {
    if (!have_eco(state)) {
        return;
    }
    QWidget* window = display_value(closure_rows(), "Knowledge_Bases/eco-basic.owl");
    QApplication::processEvents();
    auto* view = window->findChild<QTreeView*>("results");
    QScrollBar* bar = view->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(
            bar->value() + bar->pageStep() > bar->maximum() ? 0 : bar->value() + bar->pageStep());
        view->viewport()->repaint();
    }
    delete window;
}
BENCHMARK(BM_ScrollOnePage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
