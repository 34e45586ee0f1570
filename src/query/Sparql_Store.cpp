/*
 * Implements the term dictionary and the triple indexes declared beside it. Dictionary interns
 * terms into dense ids held in terms_, and finds them through a linear-probing table of ids; id 0
 * is both the empty slot and "no term". Graph keeps each triple in three rotated orders (spo, pos,
 * osp). Single updates wait in pending sets until consolidate() folds them into the sorted arrays.
 * insert_all folds pending changes in first and then merges a whole batch at once.
 */
#include "query/Sparql_Store.hpp"

#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>

namespace varnelo::sparql {

namespace {

// Kind is mixed into the value's hash, and datatype and language only when present, so a plain
// string and a typed or tagged literal with the same text usually hash apart.
std::size_t hash_of(const rdf::TermView& term) {
    const std::hash<std::string_view> h;
    std::size_t result = h(term.value) ^ static_cast<std::size_t>(term.kind);
    if (!term.datatype.empty()) {
        result = result * 0x9E3779B97F4A7C15u + h(term.datatype);
    }
    if (!term.language.empty()) {
        result = result * 0x9E3779B97F4A7C15u + h(term.language) + 1;
    }
    // The slot is taken from the low bits, which a string hash may leave poorly mixed.
    return result ^ (result >> 29);
}

} // namespace

std::size_t Dictionary::slot(const rdf::TermView& term) const {
    const std::size_t mask = slots_.size() - 1;
    // Linear probing: the mask needs a power-of-two table, which grow() guarantees (1024, 2048,
    // ...), and the half-full limit in intern() leaves an empty slot that ends the loop.
    for (std::size_t at = hash_of(term) & mask;; at = (at + 1) & mask) {
        const Id id = slots_[at];
        if (id == 0 || rdf::TermView(terms_[id]) == term) {
            return at;
        }
    }
}

void Dictionary::grow() {
    // Rehashes every id from 1 up; index 0 of terms_ is the placeholder that keeps id 0 free.
    slots_.assign(std::max<std::size_t>(1024, slots_.size() * 2), 0);
    for (std::size_t id = 1; id < terms_.size(); ++id) {
        slots_[slot(terms_[id])] = static_cast<Id>(id);
    }
}

Id Dictionary::intern(const rdf::TermView& term) {
    // At most half full, so a probe ends within a few slots.
    if (terms_.size() * 2 >= slots_.size()) {
        grow();
    }
    Id& at = slots_[slot(term)];
    if (at == 0) {
        if (terms_.size() >= max_size) {
            throw std::runtime_error("more than " + std::to_string(max_size) +
                                     " distinct terms in one dataset");
        }
        // The new id is the term's position in terms_, so term(id) reaches it directly.
        at = static_cast<Id>(terms_.size());
        terms_.push_back(term.to_term());
    }
    return at;
}

Id Dictionary::find(const rdf::TermView& term) const {
    // An empty table is answered without probing, since its mask would come from a size of zero.
    return slots_.empty() ? 0 : slots_[slot(term)];
}

namespace {

using Key = Graph::Key;

Key to_pos(const Key& k) {
    return {k[1], k[2], k[0]};
}

Key to_osp(const Key& k) {
    return {k[2], k[0], k[1]};
}

// The keys in another order, sorted.
std::vector<Key> reordered(const std::vector<Key>& spo, Key (*order)(const Key&)) {
    std::vector<Key> out;
    out.reserve(spo.size());
    std::transform(spo.begin(), spo.end(), std::back_inserter(out), order);
    std::sort(out.begin(), out.end());
    return out;
}

// `sorted` less `gone` plus `fresh`, all three sorted; `fresh` and `sorted` share no key.
template <class Fresh>
std::vector<Key> merged(const std::vector<Key>& sorted, const std::vector<Key>& gone,
                        const Fresh& fresh) {
    std::vector<Key> kept;
    if (!gone.empty()) {
        // The reserve assumes every key of `gone` is in `sorted`, which removed_ keeps.
        kept.reserve(sorted.size() - gone.size());
        std::set_difference(sorted.begin(), sorted.end(), gone.begin(), gone.end(),
                            std::back_inserter(kept));
    }
    // Without removals, the sorted array is merged as it is, with no copy.
    const auto& base = gone.empty() ? sorted : kept;
    std::vector<Key> out;
    out.reserve(base.size() + fresh.size());
    std::merge(base.begin(), base.end(), fresh.begin(), fresh.end(), std::back_inserter(out));
    return out;
}

} // namespace

bool Graph::contains(Id s, Id p, Id o) const {
    const Key k{s, p, o};
    if (std::binary_search(spo_.sorted.begin(), spo_.sorted.end(), k)) {
        // A key in the sorted array is present unless it is waiting for removal; a key outside it
        // can only be among the pending insertions.
        return removed_.empty() || !removed_.contains(k);
    }
    return spo_.added.contains(k);
}

bool Graph::insert(Id s, Id p, Id o) {
    const Key k{s, p, o};
    if (std::binary_search(spo_.sorted.begin(), spo_.sorted.end(), k)) {
        // Already in the sorted array: re-inserting only undoes a pending removal, and reports
        // true just then.
        return removed_.erase(k) > 0;
    }
    if (!spo_.added.insert(k).second) {
        return false;
    }
    pos_.added.insert(to_pos(k));
    osp_.added.insert(to_osp(k));
    // Pending work beyond max(4096, a quarter of the sorted size) is merged in; e.g. 100,000
    // sorted keys allow 25,000 pending changes.
    if (spo_.added.size() + removed_.size() > std::max<std::size_t>(4096, spo_.sorted.size() / 4)) {
        consolidate();
    }
    return true;
}

bool Graph::erase(Id s, Id p, Id o) {
    const Key k{s, p, o};
    // A pending insertion is dropped from all three pending sets; removed_ only ever holds keys of
    // the sorted arrays, in spo order.
    if (spo_.added.erase(k) > 0) {
        pos_.added.erase(to_pos(k));
        osp_.added.erase(to_osp(k));
        return true;
    }
    if (!std::binary_search(spo_.sorted.begin(), spo_.sorted.end(), k) ||
        !removed_.insert(k).second) {
        return false;
    }
    if (spo_.added.size() + removed_.size() > std::max<std::size_t>(4096, spo_.sorted.size() / 4)) {
        consolidate();
    }
    return true;
}

void Graph::consolidate() {
    // removed_ iterates in spo order, so `gone` is already sorted for spo and is re-sorted for the
    // other two orders.
    const std::vector<Key> gone(removed_.begin(), removed_.end());
    spo_.sorted = merged(spo_.sorted, gone, spo_.added);
    pos_.sorted = merged(pos_.sorted, reordered(gone, to_pos), pos_.added);
    osp_.sorted = merged(osp_.sorted, reordered(gone, to_osp), osp_.added);
    spo_.added.clear();
    pos_.added.clear();
    osp_.added.clear();
    removed_.clear();
}

void Graph::insert_all(std::vector<Key> triples) {
    // Pending changes are folded in first, so the bulk merge below deals with the sorted arrays
    // alone.
    if (!spo_.added.empty() || !removed_.empty()) {
        consolidate();
    }
    std::sort(triples.begin(), triples.end());
    triples.erase(std::unique(triples.begin(), triples.end()), triples.end());
    if (!spo_.sorted.empty()) {
        std::vector<Key> fresh;
        std::set_difference(triples.begin(), triples.end(), spo_.sorted.begin(), spo_.sorted.end(),
                            std::back_inserter(fresh));
        triples = std::move(fresh);
    }
    if (triples.empty()) {
        return;
    }
    // pos and osp are built before spo, whose branch may move `triples` away.
    pos_.sorted = merged(pos_.sorted, {}, reordered(triples, to_pos));
    osp_.sorted = merged(osp_.sorted, {}, reordered(triples, to_osp));
    spo_.sorted = spo_.sorted.empty() ? std::move(triples) : merged(spo_.sorted, {}, triples);
}

void Graph::clear() {
    *this = Graph();
}

std::size_t Graph::estimate(Id s, Id p, Id o, std::size_t cap) const {
    if (!s && !p && !o) {
        // The all-wildcard case is answered from size() and is not capped.
        return size();
    }
    std::size_t n = 0;
    match(s, p, o, [&](Id, Id, Id) { return ++n < cap; });
    return n;
}

} // namespace varnelo::sparql
