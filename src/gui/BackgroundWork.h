#pragma once

#include "core/runtime/CancelRequest.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

class QThread;

namespace harbex {

// Work of a window that must not hold the interface thread but is no job of
// the JobRunner: it changes nothing of the user's, so it neither waits for
// the running job nor locks a window (the preview of an exclusion pattern,
// the desktop notice of an old backup when the window opens). Each piece
// runs on a thread of its own with a stop request of its own; once it has
// returned, its continuation runs on the owner's thread with the result,
// unless the piece was stopped. The destructor stops every piece and waits
// for it, so that no piece outlives the services it reads.
class BackgroundWork : public QObject {
    Q_OBJECT

public:
    // The stop request of one piece; request() it to drop the piece (its
    // continuation then never runs).
    using Ticket = std::shared_ptr<CancelRequest>;

    explicit BackgroundWork(QObject* parent = nullptr);
    ~BackgroundWork() override;
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Runs work(const CancelRequest&) on a new thread, then then(result) on
    // this object's thread.
    template <typename Work, typename Then>
    Ticket start(Work work, Then then)
    {
        using Result = std::invoke_result_t<Work&, const CancelRequest&>;
        auto result = std::make_shared<std::optional<Result>>();
        return launch(
            [work = std::move(work), result](const CancelRequest& stop) mutable { result->emplace(work(stop)); },
            [then = std::move(then), result]() mutable { then(std::move(**result)); });
    }

    // Whether no piece is running.
    bool isIdle() const { return m_pieces.empty(); }

signals:
    // A piece has ended (its continuation, if any, has run).
    void pieceEnded();

private:
    struct Piece {
        QThread* thread = nullptr;
        Ticket stop;
        std::function<void()> then;
    };
    Ticket launch(std::function<void(const CancelRequest&)> work, std::function<void()> then);
    void ended(QThread* thread);

    std::vector<Piece> m_pieces;
};

} // namespace harbex
