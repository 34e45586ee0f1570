#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

namespace varnelo {

// What a user may change without rebuilding. The desktop program reads it once at start-up
// (see Settings_Store); the core only ever receives it, so tests can point it anywhere.
struct Settings {
    // Base address (scheme and host) of each definition service.
    struct Services {
        std::string wikipedia = "https://en.wikipedia.org";
        std::string merriam_webster = "https://www.merriam-webster.com";
        std::string mesh = "https://www.ncbi.nlm.nih.gov";
        std::string free_dictionary = "https://www.thefreedictionary.com";
        std::string cambridge = "https://dictionary.cambridge.org";
        std::string wiktionary = "https://en.wiktionary.org";
        std::string wordnet = "http://wordnetweb.princeton.edu";
    } services;

    // Program run to turn an uploaded Turtle file into RDF/XML. Empty means the converter
    // installed beside the desktop program.
    std::string converter_command;

    // The one line naming the makers, shown at the foot of several windows.
    std::string credit = "Varnelo \u2013 made by the Varnelo developers";

    // Time limits, in seconds, of one definition request and of one remote SPARQL request.
    int definition_timeout_seconds = 15;
    int sparql_timeout_seconds = 60;
    // The largest answer read from a remote SPARQL endpoint, in megabytes.
    int sparql_max_answer_megabytes = 256;
    std::size_t sparql_max_answer_bytes() const {
        return static_cast<std::size_t>(std::max(sparql_max_answer_megabytes, 1)) << 20;
    }
};

} // namespace varnelo
