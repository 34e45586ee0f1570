// Build step: trains the part-of-speech tagger on the Brown corpus the build fetched and writes
// the model file beside the programs.

#include "platform/nlp/Brown_Tags.hpp"
#include "platform/nlp/Tagger.hpp"

#include <chrono>
#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: varnelo-train-tagger CORPUS_FOLDER MODEL_FILE\n";
        return 2;
    }
    try {
        const auto start = std::chrono::steady_clock::now();
        const auto sentences = varnelo::nlp::read_brown_split(argv[1], false);
        const auto model = varnelo::nlp::TaggerModel::train(sentences, 5);
        model.save(argv[2]);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::cout << "tagger trained on " << sentences.size() << " sentences in " << took.count()
                  << " s: " << argv[2] << '\n';
    } catch (const std::exception& e) {
        std::cerr << "varnelo-train-tagger: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
