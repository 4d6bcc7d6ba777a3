#pragma once
// The cache files: each fetched table written whole as an XML data packet
// (the field definitions with their widths, then one ROW element per row,
// nested rows inside their row), UTF-8 encoded.
#include "zones/MobTables.h"

#include <string>

namespace kelvo {

std::string TableToXml(const TMobTable& Table);

// Writes the table to Path through a temporary file renamed over it, so a
// failed write leaves the old file as it was. Throws KelvoError("Can not
// write " + Path + ": " + reason).
void SaveTable(const TMobTable& Table, const std::string& Path);

} // namespace kelvo
