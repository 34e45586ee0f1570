#include "query/Sparql_Store.hpp"

#include <stdexcept>
#include <string>

namespace varnelo::sparql {

Id Dictionary::intern(const rdf::Term& term) {
    auto [it, added] = ids_.try_emplace(term, static_cast<Id>(terms_.size()));
    if (added) {
        if (terms_.size() >= max_size) {
            ids_.erase(it);
            throw std::runtime_error("more than " + std::to_string(max_size) +
                                     " distinct terms in one dataset");
        }
        terms_.push_back(term);
    }
    return it->second;
}

Id Dictionary::find(const rdf::Term& term) const {
    auto it = ids_.find(term);
    return it == ids_.end() ? 0 : it->second;
}

bool Graph::insert(Id s, Id p, Id o) {
    if (!spo_.insert({s, p, o}).second) {
        return false;
    }
    pos_.insert({p, o, s});
    osp_.insert({o, s, p});
    return true;
}

bool Graph::erase(Id s, Id p, Id o) {
    if (spo_.erase({s, p, o}) == 0) {
        return false;
    }
    pos_.erase({p, o, s});
    osp_.erase({o, s, p});
    return true;
}

void Graph::clear() {
    spo_.clear();
    pos_.clear();
    osp_.clear();
}

std::size_t Graph::estimate(Id s, Id p, Id o, std::size_t cap) const {
    if (!s && !p && !o) {
        return size();
    }
    std::size_t n = 0;
    match(s, p, o, [&](Id, Id, Id) { return ++n < cap; });
    return n;
}

} // namespace varnelo::sparql
