#pragma once
// From the mob service's XML answer to table rows: the answer is transformed
// by an XSLT file into
//   <rows><row field="value" ...><nested field="value" .../>...</row>...</rows>
// where the attributes are the table's field names and the child elements,
// named as the table's nested table, its nested rows. The service's own
// layout is known only to the transformation files.
#include "zones/MobTables.h"

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

namespace kelvo {

// What bounds the reading of one answer.
struct TAnswerLimits {
  // Set from another thread: the reading stops and throws TMobCancelled.
  // May be null; must outlive the call.
  const std::atomic<bool>* Cancel = nullptr;
  // Parsing and transforming together; zero: no limit.
  std::chrono::milliseconds Time{0};
};

// Reads the answer of the mob service Host (named in the errors). Throws
// KelvoError:
// - "Mob service HOST sent a document type; mob data has none" for an answer
//   with a DOCTYPE (and so any entity declaration), before anything of it is
//   expanded or transformed;
// - "Mob service HOST did not answer with mob data: " + why, when Body is not
//   XML, is an HTML page, or the transformation refuses it (its message);
// - "Mob service HOST: reading its answer took longer than N seconds";
// - with the file's name when the transformation file is missing or broken,
//   and when its result is not rows of Shape's fields (a missing field names
//   the field).
// Values come back as Latin-1 (a character beyond it becomes "?"). Nothing
// is read from the network or written while transforming. One answer at a
// time in the program: the transformation's error sink is process-wide.
std::vector<TMobRow> TransformToRows(const std::string& Body, const std::string& Host,
                                     const std::string& XsltFile, const TMobTable& Shape,
                                     const TAnswerLimits& Limits = {});

} // namespace kelvo
