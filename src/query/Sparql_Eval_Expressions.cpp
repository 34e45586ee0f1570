#include "query/Sparql_Eval.hpp"

#include <set>
#include <unordered_set>

namespace varnelo::sparql::eval {

using ast::Expr;

namespace {

// SUM and AVG: an error as soon as a value is not a number (SPARQL 1.1, 18.5.1).
fn::Value sum(const std::vector<Term>& values) {
    Term total = fn::integer(0);
    for (const auto& v : values) {
        auto next = fn::arithmetic('+', total, v);
        if (!next) {
            return std::nullopt;
        }
        total = *next;
    }
    return total;
}

fn::Value aggregate(const Expr& e, Context& ctx) {
    static const Rows empty;
    const Rows& group = ctx.group ? *ctx.group : empty;
    const Rows* saved = ctx.group;
    ctx.group = nullptr;
    // COUNT needs no values, only how many there are; a variable's value is known by its id,
    // so counting builds no term.
    const bool counting = e.aggregation == Expr::Count;
    const int variable = !e.star && e.args[0].kind == Expr::Variable ? e.args[0].var : -1;
    std::vector<Term> values;
    std::size_t count = 0;
    std::set<std::vector<Id>> seen_rows;
    std::unordered_set<Id> seen;
    bool error = false;
    // COUNT, MIN, MAX and SAMPLE skip the rows whose expression fails; SUM, AVG and
    // GROUP_CONCAT fail with them.
    for (const auto& row : group) {
        if (e.star) {
            if (!e.distinct || seen_rows.insert(row).second) {
                ++count;
            }
            continue;
        }
        Id id = 0;
        fn::Value v;
        if (variable >= 0) {
            id = static_cast<std::size_t>(variable) < row.size() ? row[variable] : 0;
        } else {
            v = evaluate(e.args[0], row, ctx);
        }
        if (!id && !v) {
            error = true;
            continue;
        }
        if (e.distinct && !seen.insert(id ? id : ctx.intern(*v)).second) {
            continue;
        }
        ++count;
        if (!counting) {
            values.push_back(v ? std::move(*v) : ctx.term(id));
        }
    }
    ctx.group = saved;
    switch (e.aggregation) {
    case Expr::Count:
        return fn::integer(static_cast<long long>(count));
    case Expr::Sum:
        return error ? std::nullopt : sum(values);
    case Expr::Avg: {
        auto total = error ? std::nullopt : sum(values);
        if (!total || values.empty()) {
            return total;
        }
        return fn::arithmetic('/', *total, fn::integer(static_cast<long long>(values.size())));
    }
    case Expr::Min:
    case Expr::Max: {
        if (values.empty()) {
            return std::nullopt;
        }
        // The order of ORDER BY, so that MIN and MAX accept any terms (SPARQL 1.1, 18.5.1).
        int sign = e.aggregation == Expr::Min ? -1 : 1;
        Term best = values[0];
        for (const auto& v : values) {
            if (fn::order(v, best) * sign > 0) {
                best = v;
            }
        }
        return best;
    }
    case Expr::Sample:
        return values.empty() ? std::nullopt : fn::Value(values[0]);
    case Expr::GroupConcat:
        break;
    }
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i].kind != rdf::TermKind::Literal) {
            return std::nullopt;
        }
        if (i) {
            out += e.separator;
        }
        out += values[i].value;
    }
    if (error) {
        return std::nullopt;
    }
    return Term::literal(out);
}

// The arguments of a function, all evaluated; no value when one fails (SPARQL 1.1, 17.2.1).
std::optional<std::vector<Term>> arguments(const Expr& e, const Solution& row, Context& ctx) {
    std::vector<Term> args;
    args.reserve(e.args.size());
    for (const auto& a : e.args) {
        auto v = evaluate(a, row, ctx);
        if (!v) {
            return std::nullopt;
        }
        args.push_back(std::move(*v));
    }
    return args;
}

class Builtin_Call final : public fn::Call {
public:
    Builtin_Call(const Expr& e, const Solution& row, Context& ctx) : e_(e), row_(row), ctx_(ctx) {}

    std::size_t size() const override { return e_.args.size(); }
    fn::Value arg(std::size_t i) override { return evaluate(e_.args[i], row_, ctx_); }
    const std::string& base_iri() const override { return ctx_.base_iri; }
    const Term& now() const override { return ctx_.now; }
    std::string blank_label(const std::string* key) override {
        if (!key) {
            return fresh_blank_label();
        }
        // Within BIND and SELECT expressions the solution is the one before the assignment.
        const Solution& scope = ctx_.bnode_scope ? *ctx_.bnode_scope : row_;
        auto [it, added] = ctx_.bnodes.try_emplace({scope, *key}, std::string());
        if (added) {
            it->second = fresh_blank_label();
        }
        return it->second;
    }

private:
    const Expr& e_;
    const Solution& row_;
    Context& ctx_;
};

} // namespace

fn::Value evaluate(const Expr& e, const Solution& row, Context& ctx) {
    ctx.tick();
    auto arg = [&](std::size_t i) {
        return evaluate(e.args[i], row, ctx);
    };
    switch (e.kind) {
    case Expr::Variable:
        if (e.var >= 0 && static_cast<std::size_t>(e.var) < row.size() && row[e.var]) {
            return ctx.term(row[e.var]);
        }
        return std::nullopt;
    case Expr::Constant:
        return e.value;
    case Expr::Or:
    case Expr::And: {
        // Three-valued logic: an error on one side is absorbed when the other side decides
        // (SPARQL 1.1, 17.2).
        auto truth = [&](std::size_t i) -> std::optional<bool> {
            auto v = arg(i);
            return v ? fn::ebv(*v) : std::nullopt;
        };
        auto a = truth(0), b = truth(1);
        bool is_or = e.kind == Expr::Or;
        if ((a && *a == is_or) || (b && *b == is_or)) {
            return fn::boolean(is_or);
        }
        if (a && b) {
            return fn::boolean(!is_or);
        }
        return std::nullopt;
    }
    case Expr::Not: {
        auto v = arg(0);
        auto b = v ? fn::ebv(*v) : std::nullopt;
        return b ? fn::Value(fn::boolean(!*b)) : std::nullopt;
    }
    case Expr::Compare: {
        auto a = arg(0), b = arg(1);
        if (!a || !b) {
            return std::nullopt;
        }
        auto r = fn::compare(e.comparison, *a, *b);
        return r ? fn::Value(fn::boolean(*r)) : std::nullopt;
    }
    case Expr::In:
    case Expr::NotIn: {
        // An error among the candidates counts only when no candidate matches (SPARQL 1.1,
        // 17.4.1.9).
        auto a = arg(0);
        if (!a) {
            return std::nullopt;
        }
        bool error = false;
        for (std::size_t i = 1; i < e.args.size(); ++i) {
            auto b = arg(i);
            auto eq = b ? fn::compare(fn::Comparison::Equal, *a, *b) : std::nullopt;
            if (eq && *eq) {
                return fn::boolean(e.kind == Expr::In);
            }
            if (!eq) {
                error = true;
            }
        }
        if (error) {
            return std::nullopt;
        }
        return fn::boolean(e.kind == Expr::NotIn);
    }
    case Expr::Add:
    case Expr::Subtract:
    case Expr::Multiply:
    case Expr::Divide: {
        auto a = arg(0), b = arg(1);
        if (!a || !b) {
            return std::nullopt;
        }
        static const char ops[] = {'+', '-', '*', '/'};
        return fn::arithmetic(ops[e.kind - Expr::Add], *a, *b);
    }
    case Expr::Negate:
    case Expr::Plus: {
        auto a = arg(0);
        if (!a || !fn::is_numeric(*a)) {
            return std::nullopt;
        }
        if (e.kind == Expr::Plus) {
            return a;
        }
        return fn::arithmetic('*', *a, fn::integer(-1));
    }
    case Expr::Exists:
    case Expr::NotExists: {
        // The current row is substituted into the pattern (SPARQL 1.1, 18.6). One solution
        // of a basic graph pattern decides, so its search stops there; a pattern with
        // operators above its triples may drop what it finds and is evaluated whole.
        const bool saved = ctx.substitute;
        const std::size_t saved_cap = ctx.row_cap;
        ctx.substitute = true;
        if (e.pattern->kind == ast::Pattern::Bgp) {
            ctx.row_cap = 1;
        }
        Rows r = eval::evaluate(*e.pattern, Rows{row}, ctx);
        ctx.substitute = saved;
        ctx.row_cap = saved_cap;
        return fn::boolean(r.empty() == (e.kind == Expr::NotExists));
    }
    case Expr::Aggregate:
        return aggregate(e, ctx);
    case Expr::Function: {
        auto args = arguments(e, row, ctx);
        return args ? fn::call(e.function, *args) : std::nullopt;
    }
    case Expr::Builtin: {
        Builtin_Call call(e, row, ctx);
        if (e.builtin->form) {
            return e.builtin->form(call);
        }
        auto args = arguments(e, row, ctx);
        return args ? e.builtin->apply(*args, call) : std::nullopt;
    }
    }
    return std::nullopt;
}

} // namespace varnelo::sparql::eval
