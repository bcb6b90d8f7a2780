#pragma once

namespace pb {
class DataWindowBase;
}

namespace printer {

// Whether the preview prints `report` on its own: a fixed report (its DataObject begins with "d_report",
// or its processing is 0) goes to paper as it stands, any other inside the print page, which adds its own
// bands to every page and takes the report's margins. Print setup asks it too, to know what a page needs.
bool printed_alone(const pb::DataWindowBase& report);

}  // namespace printer
