#include "Temp_Folder.hpp"
#include "platform/Files.hpp"
#include "platform/nlp/Brown_Tags.hpp"

#include <gtest/gtest.h>
#include <sstream>

namespace varnelo::nlp {
namespace {

// "word/tag word/tag ..." as the corpus writes a sentence.
BrownSentence brown(const std::string& line) {
    BrownSentence sentence;
    std::istringstream in(line);
    for (std::string item; in >> item;) {
        const auto slash = item.rfind('/');
        sentence.push_back({item.substr(0, slash), item.substr(slash + 1)});
    }
    return sentence;
}

// The mapped sentence as "word/TAG ..." for readable failures.
std::string penn(const std::string& line) {
    const auto mapped = brown_to_penn(brown(line));
    if (!mapped) {
        return "(dropped)";
    }
    std::string out;
    for (const auto& [word, tag] : *mapped) {
        out += (out.empty() ? "" : " ") + word + "/" + tag;
    }
    return out;
}

struct MappingCase {
    const char* brown;
    const char* penn;
};

void PrintTo(const MappingCase& c, std::ostream* out) {
    *out << c.brown;
}

class BrownToPenn : public ::testing::TestWithParam<MappingCase> {};

TEST_P(BrownToPenn, MapsTrickyTokens) {
    EXPECT_EQ(penn(GetParam().brown), GetParam().penn);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrownToPenn,
    ::testing::Values(
        // Negation inside the tag splits the word.
        MappingCase{"They/ppss can't/md* go/vb ./.", "They/PRP ca/MD n't/RB go/VB ./."},
        MappingCase{"I/ppss won't/md* stay/vb", "I/PRP wo/MD n't/RB stay/VB"},
        MappingCase{"It/pps cannot/md* be/be", "It/PRP can/MD not/RB be/VB"},
        MappingCase{"He/pps doesn't/doz* know/vb", "He/PRP does/VBZ n't/RB know/VB"},
        // Possessives split off 's, but not the possessive pronouns.
        MappingCase{"Atlanta's/np$ boys'/nns$ primary/nn", "Atlanta/NNP 's/POS boys/NNS '/POS "
                                                           "primary/NN"},
        MappingCase{"his/pp$ mine/pp$$ whose/wp$", "his/PRP$ mine/PRP whose/WP$"},
        // Title marks stack with headline marks; capitalised nouns and the adjectives inside a
        // name become proper nouns.
        MappingCase{"Fulton/np-tl County/nn-tl Grand/jj-tl Jury/nn-tl-hl Courts/nns-tl",
                    "Fulton/NNP County/NNP Grand/NNP Jury/NNP Courts/NNPS"},
        MappingCase{"of/in-tl the/at-tl city/nn-tl", "of/IN the/DT city/NN"},
        MappingCase{"a/at Grand/jj-tl jury/nn", "a/DT Grand/JJ jury/NN"},
        MappingCase{"la/fw-at-tl vie/fw-nn-tl", "la/FW vie/FW"},
        // vb, hv and do: base form after a modal, to or do; present after a subject.
        MappingCase{"they/ppss go/vb and/cc we/ppss have/hv", "they/PRP go/VBP and/CC we/PRP "
                                                              "have/VBP"},
        MappingCase{"to/to go/vb ,/, will/md come/vb and/cc go/vb",
                    "to/TO go/VB ,/, will/MD come/VB and/CC go/VB"},
        MappingCase{"did/dod he/pps not/* go/vb ?/.", "did/VBD he/PRP not/RB go/VB ?/."},
        MappingCase{"Go/vb home/nr ./.", "Go/VB home/NN ./."},
        MappingCase{"Do/do you/ppss know/vb", "Do/VBP you/PRP know/VB"},
        MappingCase{"Please/vb come/vb", "Please/UH come/VB"},
        // Comparison, quantity and qualifier words by their form.
        MappingCase{"chief/jjs best/jjt more/ap many/ap most/ap",
                    "chief/JJ best/JJS more/JJR many/JJ most/JJS"},
        MappingCase{"very/ql more/ql most/ql", "very/RB more/RBR most/RBS"},
        MappingCase{"all/abn the/at men/nns ,/, all/abn ./.", "all/PDT the/DT men/NNS ,/, "
                                                              "all/DT ./."},
        MappingCase{"that/wps which/wdt who/wps What/wdt is/bez what/wdt time/nn",
                    "that/WDT which/WDT who/WP What/WP is/VBZ what/WDT time/NN"},
        MappingCase{"first/od Friday/nr nothing/pn either/dtx", "first/JJ Friday/NNP "
                                                                "nothing/NN either/CC"},
        // Punctuation from the word; "to" is always TO; money splits off its sign.
        MappingCase{";/. ?/. :/: --/-- (/( )/)", ";/: ?/. :/: --/: (/-LRB- )/-RRB-"},
        MappingCase{"to/in Rome/np", "to/TO Rome/NNP"}, MappingCase{"$100/nns", "$/$ 100/CD"},
        // Contractions split at the clitic.
        MappingCase{"it's/pps+bez I'm/ppss+bem let's/vb+ppo gonna/vbg+to",
                    "it/PRP 's/VBZ I/PRP 'm/VBP let/VB 's/PRP gon/VBG na/TO"},
        // Sentences that cannot be mapped faithfully are dropped.
        MappingCase{"the/at thing/nil", "(dropped)"},
        MappingCase{"whaddya/wdt+do+ppss", "(dropped)"}));

TEST(BrownCorpus, ReadsSentencesAndNamesTheFileOfABadToken) {
    testing::TempFolder folder;
    const auto file = folder.path() / "ca01";
    write_file_atomically(file, "\n\n\tThe/at jury/nn ./.\n\n\n\tIt/pps ran/vbd\n");
    const auto sentences = read_brown_file(file);
    ASSERT_EQ(sentences.size(), 2u);
    EXPECT_EQ(sentences[0].size(), 3u);
    EXPECT_EQ(sentences[1][1].word, "ran");
    EXPECT_EQ(sentences[1][1].tag, "vbd");

    write_file_atomically(file, "\tThe/at jury\n");
    try {
        read_brown_file(file);
        FAIL() << "a token without a tag was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("\"jury\""), std::string::npos) << e.what();
    }
    EXPECT_THROW(brown_corpus_files(folder.path()), std::runtime_error);
}

} // namespace
} // namespace varnelo::nlp
