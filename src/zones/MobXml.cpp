#include "zones/MobXml.h"

#include "common/KelvoError.h"
#include "zones/MobCancel.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <algorithm>
#include <cctype>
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
struct TParserFree {
  void operator()(xmlParserCtxt* P) const {
    xmlFreeDoc(P->myDoc);
    xmlFreeParserCtxt(P);
  }
};
using TDoc = std::unique_ptr<xmlDoc, TDocFree>;
using TClock = std::chrono::steady_clock;

// Where the reading of one answer stops: the user's cancel or the time limit.
class TStopCheck final {
public:
  explicit TStopCheck(const TAnswerLimits& Limits)
      : FCancel(Limits.Cancel), FDeadline(Limits.Time.count() > 0 ? TClock::now() + Limits.Time
                                                                  : TClock::time_point::max()) {}
  bool Cancelled() const { return FCancel && FCancel->load(); }
  bool TimedOut() const { return TClock::now() > FDeadline; }
  bool Due() const { return Cancelled() || TimedOut(); }

private:
  const std::atomic<bool>* FCancel;
  TClock::time_point FDeadline;
};

// The parse of an answer, told by its SAX hooks that a document type came.
struct TAnswerState {
  bool DocType = false;
  bool HtmlDocType = false;
};

void RefuseDocType(void* Ctx, const xmlChar* Name, const xmlChar*, const xmlChar*) {
  auto* P = static_cast<xmlParserCtxt*>(Ctx);
  auto* State = static_cast<TAnswerState*>(P->_private);
  State->DocType = true;
  State->HtmlDocType = Name && xmlStrcasecmp(Name, reinterpret_cast<const xmlChar*>("html")) == 0;
  xmlStopParser(P);
}

void RefuseEntity(void* Ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
  auto* P = static_cast<xmlParserCtxt*>(Ctx);
  static_cast<TAnswerState*>(P->_private)->DocType = true;
  xmlStopParser(P);
}

// libxslt calls its debugger hook before each instruction of a context
// whose debugStatus is set: the one point where a running transformation
// can look at the cancel flag and the clock on its own thread.
void StopWhenDue(xmlNodePtr, xmlNodePtr, xsltTemplatePtr, xsltTransformContextPtr Ctx) {
  const auto* Check = static_cast<const TStopCheck*>(Ctx->_private);
  // What xsltStopEngine of newer libxslt does, on the transformation's thread.
  if (Check && Ctx->state == XSLT_STATE_OK && Check->Due())
    Ctx->state = XSLT_STATE_STOPPED;
}
int NoCallFrame(xsltTemplatePtr, xmlNodePtr) {
  return 0; // so no frame is dropped either
}
void NoDrop() {}

void InstallStopHook() {
  static std::once_flag Once;
  std::call_once(Once, [] {
    struct {
      xsltHandleDebuggerCallback Handler;
      xsltAddCallCallback Add;
      xsltDropCallCallback Drop;
    } Hooks = {StopWhenDue, NoCallFrame, NoDrop};
    xsltSetDebuggerCallbacks(3, &Hooks);
  });
}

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

// Whether a text that is not XML begins as a web page does (after blanks,
// comments, a declaration or a document type).
bool LooksLikeHtml(const std::string& Body) {
  std::string Start;
  for (size_t I = 0; I < Body.size() && Start.size() < 1024; ++I)
    Start += static_cast<char>(std::tolower(static_cast<unsigned char>(Body[I])));
  size_t At = 0;
  for (;;) {
    At = Start.find('<', At);
    if (At == std::string::npos || At + 1 >= Start.size())
      return false;
    if (Start[At + 1] != '!' && Start[At + 1] != '?')
      break;
    ++At;
  }
  return Start.compare(At, 5, "<html") == 0;
}

// The answer as a document, read in slices so that a cancel or the time
// limit ends a long parse. A document type stops the parser where it starts,
// before any of its declarations could be expanded.
TDoc ParseAnswer(const std::string& Body, const std::string& What, const TStopCheck& Check) {
  constexpr size_t Slice = size_t(256) << 10;
  if (Body.find_first_not_of(" \t\r\n") == std::string::npos)
    throw KelvoError(What + " did not answer with mob data: the answer is empty");
  TAnswerState State;
  const std::unique_ptr<xmlParserCtxt, TParserFree> P(
      xmlCreatePushParserCtxt(nullptr, nullptr, nullptr, 0, "answer.xml"));
  if (!P)
    throw KelvoError("Can not start reading the answer of " + What);
  xmlCtxtUseOptions(P.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  P->_private = &State;
  P->sax->internalSubset = RefuseDocType;
  P->sax->entityDecl = RefuseEntity;
  // No network and no external DTDs or entities: the answer is data only.
  const TAnswerParse Guard;
  for (size_t At = 0;;) {
    if (Check.Due())
      return nullptr;
    const size_t N = std::min(Slice, Body.size() - At);
    const bool Last = At + N == Body.size();
    xmlParseChunk(P.get(), Body.data() + At, static_cast<int>(N), Last ? 1 : 0);
    At += N;
    if (State.DocType || Last || P->disableSAX || !P->wellFormed)
      break;
  }
  if (State.HtmlDocType)
    throw KelvoError(What + " did not answer with mob data: it sent an HTML page");
  if (State.DocType)
    throw KelvoError(What + " sent a document type; mob data has none");
  if (!P->wellFormed || !P->myDoc) {
    if (LooksLikeHtml(Body))
      throw KelvoError(What + " did not answer with mob data: it sent an HTML page");
    const xmlError* E = xmlCtxtGetLastError(P.get());
    std::string Why = E && E->message ? E->message : "not XML";
    while (!Why.empty() && (Why.back() == '\n' || Why.back() == ' '))
      Why.pop_back();
    throw KelvoError(What + " did not answer with mob data: the answer is not XML (" + Why + ")");
  }
  TDoc Doc(P->myDoc);
  P->myDoc = nullptr;
  const xmlNode* Root = xmlDocGetRootElement(Doc.get());
  if (Root && xmlStrcasecmp(Root->name, reinterpret_cast<const xmlChar*>("html")) == 0)
    throw KelvoError(What + " did not answer with mob data: it sent an HTML page");
  return Doc;
}

} // namespace

std::vector<TMobRow> TransformToRows(const std::string& Body, const std::string& Host,
                                     const std::string& XsltFile, const TMobTable& Shape,
                                     const TAnswerLimits& Limits) {
  const std::string What = "Mob service " + Host;
  TStopCheck Check(Limits);
  const auto Stopped = [&] {
    if (Check.Cancelled())
      throw TMobCancelled();
    const auto Seconds = (Limits.Time.count() + 999) / 1000;
    throw KelvoError(What + ": reading its answer took longer than " + std::to_string(Seconds) +
                     (Seconds == 1 ? " second" : " seconds"));
  };
  TXmlErrors Errors;
  const TDoc Answer = ParseAnswer(Body, What, Check);
  if (!Answer)
    Stopped();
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
  InstallStopHook();
  Ctx->_private = &Check;
  Ctx->debugStatus = XSLT_DEBUG_RUN;
  const TDoc Result(
      xsltApplyStylesheetUser(Style.get(), Answer.get(), nullptr, nullptr, nullptr, Ctx.get()));
  if (Ctx->state == XSLT_STATE_STOPPED && Check.Due())
    Stopped();
  // A transformation that stops by itself (xsl:message terminate) says what
  // it found wrong with the answer.
  if (Ctx->state == XSLT_STATE_STOPPED)
    throw KelvoError(What + " did not answer with mob data: " + Errors.Text("no result"));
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
