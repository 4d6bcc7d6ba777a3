/*
 * Answers queries about realms, zones and mobs from three XML files that are read once, at
 * construction. The realms and zones documents are written out whole, while a search copies the
 * matching mobs into a new document; either way the text leaves as ISO-8859-1. The route picks
 * among these by the query parameters and refuses other combinations with status 400.
 */
#include "MobService.h"

#include <httplib.h>
#include <libxml/parser.h>

#include <stdexcept>

namespace kelvo {

namespace {

std::string Dump(xmlDoc* Doc) {
  xmlChar* Buf = nullptr;
  int Size = 0;
  xmlDocDumpFormatMemoryEnc(Doc, &Buf, &Size, "ISO-8859-1", 1);
  std::string Out(reinterpret_cast<const char*>(Buf), static_cast<size_t>(Size));
  // libxml2 allocated the buffer, so it is freed with xmlFree once its text is copied.
  xmlFree(Buf);
  return Out;
}

// Makes a search text comparable with libxml2's UTF-8 strings. Byte 0xC9 becomes 0xC3 0x89: its
// top two bits go into the first byte, its low six into the second. Only A to Z are lowered, as in
// LowerAscii, so both sides of the comparison follow one rule.
std::string Latin1ToUtf8Lower(const std::string& S) {
  std::string Out;
  for (const char Ch : S) {
    const auto B = static_cast<unsigned char>(Ch);
    if (B < 0x80) {
      Out += static_cast<char>(B >= 'A' && B <= 'Z' ? B - 'A' + 'a' : B);
    } else {
      Out += static_cast<char>(0xC0 | (B >> 6));
      Out += static_cast<char>(0x80 | (B & 0x3F));
    }
  }
  return Out;
}

std::string LowerAscii(std::string S) {
  for (char& Ch : S)
    if (Ch >= 'A' && Ch <= 'Z')
      Ch = static_cast<char>(Ch - 'A' + 'a');
  return S;
}

} // namespace

TMobServiceData::TMobServiceData(const std::string& Dir) {
  const auto Read = [&Dir](const char* Name, const char* Root) {
    const std::string Path = Dir + "/" + Name;
    TDoc Doc(xmlReadFile(Path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS));
    const xmlNode* R = Doc ? xmlDocGetRootElement(Doc.get()) : nullptr;
    // A missing or malformed file or another root element stops the construction, so the other
    // methods can rely on a root being there.
    if (!R || std::string(reinterpret_cast<const char*>(R->name)) != Root)
      throw std::runtime_error("cannot read " + Path + " as a <" + Root + "> XML file");
    return Doc;
  };
  FRealms = Read("realms.xml", "realms");
  FZones = Read("zones.xml", "zones");
  FMobs = Read("mobs.xml", "mobs");
}

TMobServiceData::~TMobServiceData() = default;

std::string TMobServiceData::Realms() const {
  return Dump(FRealms.get());
}

std::string TMobServiceData::Zones() const {
  return Dump(FZones.get());
}

std::string TMobServiceData::SearchMobs(const std::string& Name) const {
  const std::string Wanted = Latin1ToUtf8Lower(Name);
  const TDoc Out(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
  xmlNode* Root = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("mobs"));
  xmlDocSetRootElement(Out.get(), Root);
  for (xmlNode* M = xmlDocGetRootElement(FMobs.get())->children; M; M = M->next) {
    if (M->type != XML_ELEMENT_NODE)
      continue;
    xmlChar* N = xmlGetProp(M, reinterpret_cast<const xmlChar*>("name"));
    // An empty search text is found at position 0 of any name, so it selects every mob that has a
    // name attribute.
    const bool Found =
        N && LowerAscii(reinterpret_cast<const char*>(N)).find(Wanted) != std::string::npos;
    xmlFree(N);
    // The deep copy belongs to Out, so FMobs stays unchanged.
    if (Found)
      xmlAddChild(Root, xmlDocCopyNode(M, Out.get(), 1));
  }
  return Dump(Out.get());
}

// The handler keeps a reference to Data, which must therefore outlive the routes.
void AddMobServiceRoutes(httplib::Server& Server, const TMobServiceData& Data) {
  Server.Get("/daoc/mobs.php", [&Data](const httplib::Request& Req, httplib::Response& Res) {
    const auto Param = [&Req](const char* Key) {
      return Req.has_param(Key) ? Req.get_param_value(Key) : std::string();
    };
    const std::string A = Param("a");
    if (Param("f") != "xml") {
      Res.status = 400;
      Res.set_content("Only f=xml is answered\n", "text/plain");
    } else if (Req.has_param("m") && A.empty()) {
      Res.set_content(Data.SearchMobs(Param("m")), "text/xml; charset=ISO-8859-1");
    } else if (A == "realms" && !Req.has_param("m")) {
      Res.set_content(Data.Realms(), "text/xml; charset=ISO-8859-1");
    } else if (A == "zones" && !Req.has_param("m")) {
      Res.set_content(Data.Zones(), "text/xml; charset=ISO-8859-1");
    } else {
      Res.status = 400;
      Res.set_content("Unknown query: ask for a=realms, a=zones or m=NAME with f=xml\n",
                      "text/plain");
    }
  });
}

} // namespace kelvo
