#include "ui/LogSearch.h"

#include <QMetaObject>

#include <mutex>
#include <thread>

namespace kelvo {

struct TLogSearch::TShared {
  std::mutex Lock;
  TLogSearch* Owner = nullptr; // null once the result is no longer wanted
};

TLogSearch::TLogSearch(QObject* Parent) : QObject(Parent) {}

TLogSearch::~TLogSearch() {
  if (FShared) {
    const std::lock_guard<std::mutex> Hold(FShared->Lock);
    FShared->Owner = nullptr;
  }
}

void TLogSearch::Start(TLogSearchPlaces Places) {
  if (FShared) {
    const std::lock_guard<std::mutex> Hold(FShared->Lock);
    FShared->Owner = nullptr;
  }
  FShared = std::make_shared<TShared>();
  FShared->Owner = this;
  FRunning = true;
  std::thread([Shared = FShared, Places = std::move(Places)] {
    std::vector<TGamePrefix> Prefixes = FindGamePrefixes(Places);
    std::vector<TFoundLog> Logs = FindChatLogs(Prefixes);
    // Posted while the lock keeps the owner alive; a posted call whose
    // object is destroyed before it runs is dropped by Qt.
    const std::lock_guard<std::mutex> Hold(Shared->Lock);
    if (TLogSearch* Owner = Shared->Owner)
      QMetaObject::invokeMethod(
          Owner,
          [Owner, Shared, Prefixes = std::move(Prefixes), Logs = std::move(Logs)]() mutable {
            if (Owner->FShared != Shared)
              return; // a later search replaced this one
            Owner->Prefixes = std::move(Prefixes);
            Owner->Logs = std::move(Logs);
            Owner->FRunning = false;
            emit Owner->Finished();
          },
          Qt::QueuedConnection);
  }).detach();
}

} // namespace kelvo
