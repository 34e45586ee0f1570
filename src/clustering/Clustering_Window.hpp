#pragma once

#include <filesystem>

class QMainWindow;

namespace varnelo {

// Asks for a terms CSV, says "Incorrect Format!!!" when it lacks the "Things" or "Definition"
// column (and goes on all the same), then opens the clustering window for it.
void Clustering_Terms_from_Definition();

// Clusters the file, then opens its window: the clusters, their selection for download, and the
// relations of all its definitions. The window is independent of the one that opened it.
QMainWindow* Clustering_Interface(const std::filesystem::path& file);

} // namespace varnelo
