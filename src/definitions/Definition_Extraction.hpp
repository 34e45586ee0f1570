#pragma once

#include "platform/Settings.hpp"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// The seven web services that give definitions, in the order the definition chooser queries
// them.
enum class DefinitionSource {
    wikipedia,
    mesh,
    wordnet,
    merriam_webster,
    cambridge,
    free_dictionary,
    wiktionary,
};
inline constexpr std::array<DefinitionSource, 7> definition_sources_in_query_order{
    DefinitionSource::wikipedia, DefinitionSource::mesh,
    DefinitionSource::wordnet,   DefinitionSource::merriam_webster,
    DefinitionSource::cambridge, DefinitionSource::free_dictionary,
    DefinitionSource::wiktionary};

// The key of the source among the settings' service addresses ("merriam_webster").
std::string_view source_key(DefinitionSource source);
// The source of a settings key; std::nullopt for an unknown key.
std::optional<DefinitionSource> source_of_key(std::string_view key);

// The base address of the source among the settings' service addresses.
const std::string& service_address(const Settings::Services& services, DefinitionSource source);
std::string& service_address(Settings::Services& services, DefinitionSource source);

// A request that could not be completed (refused, unresolved, timed out, TLS). The message
// names the source, the address and why.
class DefinitionRequestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The copulas the Wikipedia rule looks for, in the order that decides.
extern const std::array<std::string_view, 21> sfind;

// A term with more than one run of word characters is sent in its multi-word form.
bool is_multi_word(std::string_view term);

// The term as a source asks for it: the whitespace-separated pieces joined with `joiner` for a
// multi-word term; otherwise the singular when `singular` and the word is a plural noun, or the
// term as typed. Every piece is percent-encoded, so a term can never change the path or the
// query of the request it goes into.
std::string request_form(std::string_view term, std::string_view joiner, bool singular);

// The whole address a source asks for the term.
std::string request_url(DefinitionSource source, std::string_view term,
                        const Settings::Services& services);

// One GET of `url`, redirects followed, ending with an error after `timeout_seconds`. Whatever
// body comes back is returned, whatever its status.
std::string http_get(const std::string& url, const std::vector<std::string>& headers,
                     int timeout_seconds);

// The extraction rules, one per source, on a page already fetched.
namespace extract {
std::string wikipedia(std::string_view html);
std::vector<std::string> merriam_webster(std::string_view html);
std::optional<std::string> mesh(std::string_view html);
std::vector<std::string> free_dictionary(std::string_view html, bool multi_word);
std::vector<std::string> cambridge(std::string_view html);
std::string wiktionary(std::string_view html);
std::vector<std::string> wordnet(std::string_view html);
} // namespace extract

// The sources: one request each, then the source's extraction rule. A request that cannot be
// completed throws DefinitionRequestError.
std::string Wikipedia(std::string_view term, const Settings& settings);
std::vector<std::string> MerriamWebster(std::string_view term, const Settings& settings);
std::optional<std::string> Mesh(std::string_view term, const Settings& settings);
std::vector<std::string> free_dictionary(std::string_view term, const Settings& settings);
std::vector<std::string> cambridge(std::string_view term, const Settings& settings);
std::string wikitionary(std::string_view term, const Settings& settings);
std::vector<std::string> Wordnet(std::string_view term, const Settings& settings);

// The definitions one source offers for the term, each ending with its source tag, in the form
// the definition chooser shows them: no result and empty texts of Wikipedia and Wiktionary give
// nothing.
std::vector<std::string> offered_definitions(DefinitionSource source, std::string_view term,
                                             const Settings& settings);

// The lemma names of every WordNet synset of the term (multi-word terms joined with "_"), in
// WordNet's order, repeats included.
std::vector<std::string> get_synonyms(std::string_view term);

} // namespace varnelo
