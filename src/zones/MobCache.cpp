/*
 * Builds the complete XML text of a table in memory, then puts it in place of the cache file in
 * one step. The field definitions and the row attributes are written from the same field lists, so
 * they agree in names and order. SaveTable starts writing only once the text is finished.
 */
#include "zones/MobCache.h"

#include "common/FileReplace.h"
#include "common/KelvoError.h"
#include "common/Text.h"

namespace kelvo {

namespace {

// Attribute text: markup characters and control bytes as character
// references, so any value reads back as itself.
std::string Escaped(const std::string& Latin1) {
  std::string Out;
  for (const char Ch : Latin1) {
    // The test for control bytes needs the unsigned value: where char is signed, 0xE9 would be -23
    // and count as below 0x20. A tab becomes a reference to 9.
    const auto B = static_cast<unsigned char>(Ch);
    switch (Ch) {
    case '&':
      Out += "&amp;";
      break;
    case '<':
      Out += "&lt;";
      break;
    case '>':
      Out += "&gt;";
      break;
    case '"':
      Out += "&quot;";
      break;
    default:
      if (B < 0x20)
        Out += "&#" + std::to_string(B) + ";";
      else
        Out += Ch;
    }
  }
  // Converted last: the references added above are plain ASCII and pass through unchanged.
  return Latin1ToUtf8(Out);
}

void AddFields(std::string& Out, const TMobFields& Fields) {
  for (const TMobField& F : Fields)
    Out += "<FIELD attrname=\"" + F.Name + "\" fieldtype=\"string\" WIDTH=\"" +
           std::to_string(F.Width) + "\"/>";
}

// Values are matched to fields by position, so Row needs at least as many values as Fields;
// TMobTable::Replace has checked that.
void AddValues(std::string& Out, const TMobFields& Fields, const TMobRow& Row) {
  for (size_t I = 0; I < Fields.size(); ++I)
    Out += " " + Fields[I].Name + "=\"" + Escaped(Row.Values[I]) + "\"";
}

} // namespace

std::string TableToXml(const TMobTable& T) {
  std::string Out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                    "<DATAPACKET Version=\"2.0\" table=\"" +
                    T.Name() + "\"><METADATA><FIELDS>";
  AddFields(Out, T.Fields());
  if (!T.NestedName().empty()) {
    Out += "<FIELD attrname=\"" + T.NestedName() + "\" fieldtype=\"nested\"><FIELDS>";
    AddFields(Out, T.NestedFields());
    Out += "</FIELDS></FIELD>";
  }
  Out += "</FIELDS></METADATA>\n<ROWDATA>\n";
  for (const TMobRow& R : T.Rows()) {
    Out += "<ROW";
    AddValues(Out, T.Fields(), R);
    if (T.NestedName().empty()) {
      Out += "/>\n";
      continue;
    }
    // For the mobs table the nested rows become ROWmobseen elements inside one mobseen element,
    // which is written even when there are none.
    Out += "><" + T.NestedName() + ">";
    for (const TMobRow& N : R.Nested) {
      Out += "<ROW" + T.NestedName();
      AddValues(Out, T.NestedFields(), N);
      Out += "/>";
    }
    Out += "</" + T.NestedName() + "></ROW>\n";
  }
  Out += "</ROWDATA>\n</DATAPACKET>\n";
  return Out;
}

void SaveTable(const TMobTable& Table, const std::string& Path) {
  std::string Target = Path;
  // Target becomes the file a symbolic link leads to, so that the rename replaces that file and
  // not the link. Errors still name the path the caller gave.
  if (!ResolveLinks(Target))
    throw KelvoError("Can not write " + Path + ": too many symbolic links");
  const std::string Why = ReplaceFile(Target, TableToXml(Table));
  if (!Why.empty())
    throw KelvoError("Can not write " + Path + ": " + Why);
}

} // namespace kelvo
