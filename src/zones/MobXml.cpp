#include "zones/MobXml.h"

#include "common/KelvoError.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>

namespace kelvo {

namespace {

// Gathers what libxml2 and libxslt report while it is alive, instead of
// letting them print to stderr, so the text can go into the error.
class TXmlErrors final {
public:
  TXmlErrors() {
    xmlSetGenericErrorFunc(this, &Collect);
    xsltSetGenericErrorFunc(this, &Collect);
  }
  ~TXmlErrors() {
    xmlSetGenericErrorFunc(nullptr, nullptr);
    xsltSetGenericErrorFunc(nullptr, nullptr);
  }
  TXmlErrors(const TXmlErrors&) = delete;
  TXmlErrors& operator=(const TXmlErrors&) = delete;

  // The collected text on one line, or Fallback when nothing was said.
  std::string Text(const std::string& Fallback) const {
    std::string T;
    // One line, runs of blanks (the column padding of libxml2's excerpts) as one.
    for (const char Ch : FText) {
      const char C = Ch == '\n' ? ' ' : Ch;
      if (C != ' ' || (!T.empty() && T.back() != ' '))
        T += C;
    }
    while (!T.empty() && T.back() == ' ')
      T.pop_back();
    return T.empty() ? Fallback : T;
  }

private:
  static void Collect(void* Ctx, const char* Format, ...) {
    char Buf[1024];
    va_list Args;
    va_start(Args, Format);
    std::vsnprintf(Buf, sizeof Buf, Format, Args);
    va_end(Args);
    auto* Self = static_cast<TXmlErrors*>(Ctx);
    if (Self->FText.size() < 4096)
      Self->FText += Buf;
  }

  std::string FText;
};

// The answer comes from outside: an external entity or DTD in it must not
// bring a file of this machine into the tables, whatever the parse options
// say, so the loader refuses every external resource while an answer is
// parsed. The transformation files load as usual.
thread_local bool ParsingAnswer = false;
xmlExternalEntityLoader DefaultLoader = nullptr;

xmlParserInputPtr GuardedLoader(const char* Url, const char* Id, xmlParserCtxtPtr Ctxt) {
  if (ParsingAnswer)
    return nullptr;
  return DefaultLoader(Url, Id, Ctxt);
}

struct TAnswerParse final {
  TAnswerParse() {
    static std::once_flag Once;
    std::call_once(Once, [] {
      DefaultLoader = xmlGetExternalEntityLoader();
      xmlSetExternalEntityLoader(GuardedLoader);
    });
    ParsingAnswer = true;
  }
  ~TAnswerParse() { ParsingAnswer = false; }
  TAnswerParse(const TAnswerParse&) = delete;
  TAnswerParse& operator=(const TAnswerParse&) = delete;
};

struct TDocFree {
  void operator()(xmlDoc* D) const { xmlFreeDoc(D); }
};
struct TStyleFree {
  void operator()(xsltStylesheet* S) const { xsltFreeStylesheet(S); }
};
struct TPrefsFree {
  void operator()(xsltSecurityPrefs* P) const { xsltFreeSecurityPrefs(P); }
};
using TDoc = std::unique_ptr<xmlDoc, TDocFree>;

// UTF-8 from libxml2 to the program's Latin-1 bytes.
std::string ToLatin1(const xmlChar* Utf8) {
  std::string Out;
  for (const unsigned char* P = Utf8; *P;) {
    unsigned Code = *P;
    int More = Code < 0x80 ? 0 : Code < 0xE0 ? 1 : Code < 0xF0 ? 2 : 3;
    if (More)
      Code &= 0x3F >> More;
    ++P;
    for (; More && (*P & 0xC0) == 0x80; --More, ++P)
      Code = (Code << 6) | (*P & 0x3F);
    Out += Code < 0x100 ? static_cast<char>(Code) : '?';
  }
  return Out;
}

TMobRow ReadRow(xmlNode* Node, const TMobFields& Fields, const std::string& What) {
  TMobRow Row;
  for (const TMobField& F : Fields) {
    xmlChar* V = xmlGetProp(Node, reinterpret_cast<const xmlChar*>(F.Name.c_str()));
    if (!V)
      throw KelvoError("The transformed answer has a " + What + " without the field " + F.Name);
    Row.Values.push_back(ToLatin1(V));
    xmlFree(V);
  }
  return Row;
}

bool Named(const xmlNode* N, const std::string& Name) {
  return N->type == XML_ELEMENT_NODE && Name == reinterpret_cast<const char*>(N->name);
}

} // namespace

std::vector<TMobRow> TransformToRows(const std::string& Body, const std::string& Source,
                                     const std::string& XsltFile, const TMobTable& Shape) {
  TXmlErrors Errors;
  // No network and no external DTDs or entities: the answer is data only.
  auto Guard = std::make_unique<TAnswerParse>();
  const TDoc Answer(xmlReadMemory(Body.data(), static_cast<int>(Body.size()), "answer.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  Guard.reset();
  if (!Answer) {
    const xmlError* E = xmlGetLastError();
    std::string Why = E && E->message ? E->message : "not XML";
    while (!Why.empty() && Why.back() == '\n')
      Why.pop_back();
    throw KelvoError("The answer of " + Source + " is not XML: " + Why);
  }
  const std::unique_ptr<xsltStylesheet, TStyleFree> Style(
      xsltParseStylesheetFile(reinterpret_cast<const xmlChar*>(XsltFile.c_str())));
  if (!Style)
    throw KelvoError("Can not read the transformation file " + XsltFile + ": " +
                     Errors.Text("not a transformation"));

  // The transformation may read no other file and write nothing.
  const std::unique_ptr<xsltSecurityPrefs, TPrefsFree> Prefs(xsltNewSecurityPrefs());
  for (const xsltSecurityOption O :
       {XSLT_SECPREF_READ_FILE, XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
        XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
    xsltSetSecurityPrefs(Prefs.get(), O, xsltSecurityForbid);
  const std::unique_ptr<xsltTransformContext, decltype(&xsltFreeTransformContext)> Ctx(
      xsltNewTransformContext(Style.get(), Answer.get()), xsltFreeTransformContext);
  if (!Ctx)
    throw KelvoError("Can not start the transformation " + XsltFile);
  xsltSetCtxtSecurityPrefs(Prefs.get(), Ctx.get());
  const TDoc Result(
      xsltApplyStylesheetUser(Style.get(), Answer.get(), nullptr, nullptr, nullptr, Ctx.get()));
  if (!Result || Ctx->state != XSLT_STATE_OK)
    throw KelvoError("The transformation " + XsltFile + " failed: " + Errors.Text("no result"));

  const xmlNode* Root = xmlDocGetRootElement(Result.get());
  if (!Root || !Named(Root, "rows"))
    throw KelvoError("The transformation " + XsltFile + " does not fit the answer: no rows");
  std::vector<TMobRow> Rows;
  for (xmlNode* N = Root->children; N; N = N->next) {
    if (!Named(N, "row"))
      continue;
    TMobRow Row = ReadRow(N, Shape.Fields(), "row");
    if (!Shape.NestedName().empty())
      for (xmlNode* C = N->children; C; C = C->next)
        if (Named(C, Shape.NestedName()))
          Row.Nested.push_back(ReadRow(C, Shape.NestedFields(), Shape.NestedName()));
    Rows.push_back(std::move(Row));
  }
  return Rows;
}

} // namespace kelvo
