#pragma once
// From the mob service's XML answer to table rows: the answer is transformed
// by an XSLT file into
//   <rows><row field="value" ...><nested field="value" .../>...</row>...</rows>
// where the attributes are the table's field names and the child elements,
// named as the table's nested table, its nested rows. The service's own
// layout is known only to the transformation files.
#include "zones/MobTables.h"

#include <string>
#include <vector>

namespace kelvo {

// Throws KelvoError with the XML layer's text when Body is not XML, when the
// transformation file is missing or broken, or when its result is not rows
// of Shape's fields (a missing field names the field). Values come back as
// Latin-1 (a character beyond it becomes "?"). Nothing is read from the
// network or written while transforming.
// Source names where Body came from, for the error text.
std::vector<TMobRow> TransformToRows(const std::string& Body, const std::string& Source,
                                     const std::string& XsltFile, const TMobTable& Shape);

} // namespace kelvo
