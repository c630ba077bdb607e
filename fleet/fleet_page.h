#pragma once
// The fleet report as one self-contained web page: the table, sortable by
// any column (a click on its heading), a bar chart per measure and every
// vehicle's weekly trend of distance and events, all inline (styles, the
// sorting script, SVG charts); the page loads nothing, which its content
// security policy also enforces. Printed from a browser it is an A4
// landscape document: the table with its heading on every page, then the
// charts, none cut by a page end. Every text of the report (vehicle names
// are the user's) is written as HTML text.
#include <string>

#include "fleet/fleet_job.h"

namespace quorvan {

std::string FleetPage(const FleetReport& report);

// Text as HTML text: & < > " ' written as character references, and
// anything that is not UTF-8 cleaned away.
std::string HtmlText(const std::string& text);

}  // namespace quorvan
