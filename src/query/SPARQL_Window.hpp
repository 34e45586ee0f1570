#pragma once

#include "query/Sparql_Execution.hpp"

#include <string>

class QWidget;

namespace varnelo {

// The query window: lists Knowledge_Bases with check boxes, loads or uploads files, shows their
// prefixes and runs the query box's text on them or at a remote endpoint. Returns at once; the
// window lives in the running event loop.
QWidget* Query_Engine();

// Opens the result window of one query result. `label` names where it came from (a file path, or
// empty for an endpoint).
QWidget* display_value(const query::DisplayValue& result, const std::string& label);

} // namespace varnelo
