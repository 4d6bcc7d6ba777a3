// libFuzzer target: arbitrary bytes as the mob service's answer, which comes
// from whatever listens at the configured host. The store parses it with
// libxml2, transforms it with each of the shipped transformation files in
// xmldata/ into table rows, takes the rows into the table and writes the
// table's cache XML, as a fetch does. KelvoError is the store's way of
// refusing an answer; anything else, a sanitizer report, a hang, or a broken
// promise checked below is a finding:
//  - rows that the transformation gave fit their table (Replace takes them);
//  - the cache XML written for the table reads back as XML with one ROW per
//    row.
#include "common/KelvoError.h"
#include "zones/MobCache.h"
#include "zones/MobTables.h"
#include "zones/MobXml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace kelvo;

namespace {

[[noreturn]] void Finding(const std::string& What) {
  std::fprintf(stderr, "FINDING: %s\n", What.c_str());
  std::abort();
}

size_t RowElements(const std::string& Xml) {
  const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> Doc(
      xmlReadMemory(Xml.data(), static_cast<int>(Xml.size()), "cache.xml", nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
      xmlFreeDoc);
  if (!Doc)
    Finding("the cache XML of a table does not read back");
  const xmlNode* Root = xmlDocGetRootElement(Doc.get());
  size_t Count = 0;
  for (const xmlNode* N = Root ? Root->children : nullptr; N; N = N->next)
    if (N->type == XML_ELEMENT_NODE &&
        std::string(reinterpret_cast<const char*>(N->name)) == "ROWDATA")
      for (const xmlNode* R = N->children; R; R = R->next)
        Count += R->type == XML_ELEMENT_NODE;
  return Count;
}

void Fetch(const std::string& Body, TMobTable Table, const char* Xslt) {
  const std::string XsltFile = std::string(KELVO_SOURCE_DIR) + "/xmldata/" + Xslt;
  std::vector<TMobRow> Rows;
  try {
    Rows = TransformToRows(Body, "mob service fuzz", XsltFile, Table);
  } catch (const KelvoError&) {
    return;
  }
  try {
    Table.Replace(std::move(Rows));
  } catch (const KelvoError& E) {
    Finding(std::string("transformed rows do not fit their table: ") + E.what());
  }
  if (RowElements(TableToXml(Table)) != Table.RecordCount())
    Finding("the cache XML does not hold one ROW per row");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Body(reinterpret_cast<const char*>(Data), Size);
  Fetch(Body, MakeRealmsTable(), "realms_todp.xtr");
  Fetch(Body, MakeZonesTable(), "zones_todp.xtr");
  Fetch(Body, MakeMobsTable(), "mobs_todp.xtr");
  return 0;
}
