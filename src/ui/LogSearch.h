#pragma once
// The search for the game's chat logs (GameLogs.h), run on a thread of its
// own so that the window neither waits for it at its start nor while it
// runs: the disk of a player with many prefixes can take a while.
#include "automation/GameLogs.h"

#include <QObject>

#include <memory>
#include <vector>

namespace kelvo {

class TLogSearch final : public QObject {
  Q_OBJECT

public:
  explicit TLogSearch(QObject* Parent = nullptr);
  // Never waits for a search that runs: its result is dropped.
  ~TLogSearch() override;
  TLogSearch(const TLogSearch&) = delete;
  TLogSearch& operator=(const TLogSearch&) = delete;

  // Starts a search of Places; the result of one started earlier and not
  // yet finished is dropped.
  void Start(TLogSearchPlaces Places);
  bool Running() const { return FRunning; }

  // The last search's result, set on the object's thread just before
  // Finished.
  std::vector<TGamePrefix> Prefixes;
  std::vector<TFoundLog> Logs;

signals:
  void Finished();

private:
  struct TShared;
  // What the running search shares with this object: whether its result is
  // still wanted, under a lock, so that it never posts to an object gone.
  std::shared_ptr<TShared> FShared;
  bool FRunning = false;
};

} // namespace kelvo
