#include "query/Sparql_Eval.hpp"

#include <random>
#include <set>

namespace varnelo::sparql::eval {

using ast::Expr;

namespace {

std::string uuid() {
    static std::mt19937_64 rng{std::random_device{}()};
    std::uniform_int_distribution<int> d(0, 15);
    std::string s = "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx";
    static const char* hex = "0123456789abcdef";
    for (char& c : s) {
        if (c == 'x') {
            c = hex[d(rng)];
        } else if (c == 'y') {
            c = hex[8 + d(rng) % 4];
        }
    }
    return s;
}

fn::Value numeric_aggregate(const std::string& name, const std::vector<Term>& values) {
    if (name == "SUM" || name == "AVG") {
        Term total = fn::integer(0);
        for (const auto& v : values) {
            auto sum = fn::arithmetic('+', total, v);
            if (!sum) {
                return std::nullopt;
            }
            total = *sum;
        }
        if (name == "SUM" || values.empty()) {
            return total;
        }
        return fn::arithmetic('/', total, fn::integer(static_cast<long long>(values.size())));
    }
    return std::nullopt;
}

fn::Value aggregate(const Expr& e, Context& ctx) {
    static const Rows empty;
    const Rows& group = ctx.group ? *ctx.group : empty;
    const Rows* saved = ctx.group;
    ctx.group = nullptr;
    std::vector<Term> values;
    std::set<std::vector<Id>> seen_rows;
    std::set<Id> seen;
    bool error = false;
    for (const auto& row : group) {
        if (e.star) {
            if (!e.distinct || seen_rows.insert(row).second) {
                values.push_back(fn::integer(1));
            }
            continue;
        }
        fn::Value v = evaluate(e.args[0], row, ctx);
        if (!v) {
            error = true;
            continue;
        }
        if (e.distinct && !seen.insert(ctx.intern(*v)).second) {
            continue;
        }
        values.push_back(*v);
    }
    ctx.group = saved;
    const std::string& n = e.name;
    if (n == "COUNT") {
        return fn::integer(static_cast<long long>(values.size()));
    }
    if (n == "SUM" || n == "AVG") {
        if (error) {
            return std::nullopt;
        }
        return numeric_aggregate(n, values);
    }
    if (n == "MIN" || n == "MAX") {
        if (values.empty()) {
            return std::nullopt;
        }
        Term best = values[0];
        for (const auto& v : values) {
            int c = fn::order(v, best);
            if ((n == "MIN" && c < 0) || (n == "MAX" && c > 0)) {
                best = v;
            }
        }
        return best;
    }
    if (n == "SAMPLE") {
        return values.empty() ? std::nullopt : fn::Value(values[0]);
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

} // namespace

fn::Value evaluate(const Expr& e, const Solution& row, Context& ctx) {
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
    case Expr::Equal:
    case Expr::NotEqual:
    case Expr::Less:
    case Expr::Greater:
    case Expr::LessEqual:
    case Expr::GreaterEqual: {
        static const char* ops[] = {"=", "!=", "<", ">", "<=", ">="};
        auto a = arg(0), b = arg(1);
        if (!a || !b) {
            return std::nullopt;
        }
        auto r = fn::compare(ops[e.kind - Expr::Equal], *a, *b);
        return r ? fn::Value(fn::boolean(*r)) : std::nullopt;
    }
    case Expr::In:
    case Expr::NotIn: {
        auto a = arg(0);
        if (!a) {
            return std::nullopt;
        }
        bool error = false;
        for (std::size_t i = 1; i < e.args.size(); ++i) {
            auto b = arg(i);
            auto eq = b ? fn::compare("=", *a, *b) : std::nullopt;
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
        bool saved = ctx.substitute;
        ctx.substitute = true;
        Rows r = eval::evaluate(*e.pattern, Rows{row}, ctx);
        ctx.substitute = saved;
        return fn::boolean(r.empty() == (e.kind == Expr::NotExists));
    }
    case Expr::Aggregate:
        return aggregate(e, ctx);
    case Expr::Function: {
        std::vector<Term> args;
        for (std::size_t i = 0; i < e.args.size(); ++i) {
            auto v = arg(i);
            if (!v) {
                return std::nullopt;
            }
            args.push_back(*v);
        }
        return fn::call(e.name, args);
    }
    case Expr::Builtin:
        break;
    }
    const std::string& n = e.name;
    if (n == "BOUND") {
        return fn::boolean(arg(0).has_value());
    }
    if (n == "IF") {
        auto c = arg(0);
        auto b = c ? fn::ebv(*c) : std::nullopt;
        if (!b) {
            return std::nullopt;
        }
        return arg(*b ? 1 : 2);
    }
    if (n == "COALESCE") {
        for (std::size_t i = 0; i < e.args.size(); ++i) {
            if (auto v = arg(i)) {
                return v;
            }
        }
        return std::nullopt;
    }
    if (n == "RAND") {
        static std::mt19937_64 rng{std::random_device{}()};
        return fn::make_double(std::uniform_real_distribution<double>(0, 1)(rng),
                               fn::xsd + "double");
    }
    if (n == "NOW") {
        return ctx.now;
    }
    if (n == "UUID") {
        return Term::iri("urn:uuid:" + uuid());
    }
    if (n == "STRUUID") {
        return Term::literal(uuid());
    }
    if (n == "BNODE") {
        if (e.args.empty()) {
            return Term::blank(fresh_blank_label());
        }
        auto a = arg(0);
        if (!a || !fn::is_string_literal(*a)) {
            return std::nullopt;
        }
        auto [it, added] = ctx.bnodes.try_emplace(
            {ctx.bnode_scope ? *ctx.bnode_scope : row, a->value}, std::string());
        if (added) {
            it->second = fresh_blank_label();
        }
        return Term::blank(it->second);
    }
    std::vector<Term> args;
    for (std::size_t i = 0; i < e.args.size(); ++i) {
        auto v = arg(i);
        if (!v) {
            return std::nullopt;
        }
        args.push_back(*v);
    }
    return fn::builtin(n, args, ctx.base_iri);
}

} // namespace varnelo::sparql::eval
