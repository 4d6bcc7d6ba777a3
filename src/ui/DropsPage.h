#pragma once
// The drops page: the drop list written as fixed columns on request, under
// a heading and over the total value.
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

namespace kelvo {

class TDropItem;
class TDAOCChatParser;

// One line of the list: name and source padded to 25 characters, the magic
// flag right-aligned in three, and the value ("%-25s %-25s %3s %d").
std::string DropLine(const TDropItem& Item);
// The heading over those columns: "Item", "Source", "Magic" ending where the
// flag ends, and "Value" where the values begin.
std::string DropHeading();
// The last line: how many items are listed, and the sum of their values,
// which begins where the values do.
std::string DropTotalLine(int Count, int64_t Total);

class TDropsPage final : public QWidget {
  Q_OBJECT

public:
  // Lists Parser's drops; Parser must outlive the page.
  explicit TDropsPage(TDAOCChatParser& Parser, QWidget* Parent = nullptr);
  ~TDropsPage() override;

  void DumpDropList();
  // Anchors the memo to all four sides of the page (when the window is shown).
  void AnchorMemo();

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

} // namespace kelvo
