/*
 * Checks the stored copies that a backup list names and returns the differences found. run() first
 * reads the whole list and groups its item lines by the destination in force at each, then hands
 * one store after another to verifyStore(), which takes the lock, compares the items through
 * verifyItem() and finally checks the store as a whole. The findings gather in m_result, which
 * run() clears at its start, so two runs must not overlap on one object. Cancellation is polled
 * between items and between stores, and a cancelled result keeps the remaining ones from starting.
 */
#include "core/verify/VerifyRun.h"

#include "core/document/ListFile.h"
#include "core/engine/DestinationLock.h"
#include "core/runtime/CancelRequest.h"
#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/runtime/Interaction.h"
#include "core/settings/SettingsStore.h"
#include "core/store/StoreLayout.h"
#include "core/util/FileSystem.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"
#include "core/util/ShownText.h"
#include "core/verify/StoreCheck.h"
#include "core/verify/TreeCompare.h"

#include <algorithm>
#include <optional>

namespace harbex {

VerifyRun::VerifyRun(Context& ctx, ProgressReport& progress, CancelRequest& cancel)
    : m_ctx(ctx),
      m_progress(progress),
      m_cancel(cancel)
{
}

void VerifyRun::difference(const QString& line)
{
    m_result.differences.append(line);
    // Merged with worse() rather than assigned, so a difference found in a later store does not
    // hide an Unusable status set by an earlier one.
    m_result.status = worse(m_result.status, RunStatus::ItemFailed);
    m_progress.appendLine(line);
}

void VerifyRun::verifyItem(const Item& listed, const QString& destination, bool quick, qint64 toleranceNs)
{
    const FileSystem& fs = *m_ctx.fs;
    const QString& line = listed.line;
    if (!isUsableItemLine(line)) {
        difference(tr("%1: not an item (it holds a control character)").arg(visibleLine(line)));
        return;
    }
    const QChar last = line.back();
    const bool folder = last == kSep || last == QLatin1Char('*');
    const bool subFolders = last == kSep;
    QString item = line;
    if (item.endsWith(QLatin1String("/*")))
        item.chop(2);
    item = path::withoutTrailingSeparator(item);
    m_progress.show({tr("Verifying"), shownPath(item), shownPath(destination), true});
    // The slot is looked up with the line as listed, ending included, not with the shortened item
    // path. A negative slot without a failure is reported too, with an empty reason.
    const Outcome<int> slot = store::slotFor(fs, line, destination);
    if (slot.failure || slot.value < 0) {
        difference(tr("%1: its copies cannot be told apart in the store: %2")
                       .arg(item, slot.failure ? slot.failure.error.text : QString()));
        return;
    }
    const Outcome<QString> copy = store::copyPath(item, 1, slot.value, destination);
    if (copy.failure) {
        difference(tr("%1: %2").arg(item, copy.failure.error.text));
        return;
    }
    TreeCompare::Options options;
    options.contents = !quick;
    options.timeToleranceNs = toleranceNs;
    options.leaveOut = {&listed.exclusions, m_leaveOutCaches};
    TreeCompare compare(fs, m_cancel, options);
    const TreeCompare::Result r = compare.compare(item, path::withoutTrailingSeparator(copy.value), folder, subFolders);
    // Counted only once a comparison has been made; an item that returned earlier with a
    // difference is not in this number.
    ++m_result.items;
    m_result.filesRead += r.filesCompared;
    for (const QString& d : r.differences)
        difference(d);
    if (r.cancelled)
        m_result.cancelled = true;
}

void VerifyRun::verifyStore(const Store& store, bool quick)
{
    FileSystem& fs = *m_ctx.fs;
    if (!fs.info(store.destination).isFolder()) {
        const QString line =
            tr("The destination %1 is not there: its copies cannot be verified.").arg(store.destination);
        m_result.differences.append(line);
        // Set directly instead of through difference(), which would report only ItemFailed. The
        // run still goes on to the other stores.
        m_result.status = RunStatus::Unusable;
        m_progress.appendLine(line);
        return;
    }
    // Declared at function level so that it spans both the item comparisons and the store check
    // below.
    DestinationLock lock(m_ctx, m_progress, m_cancel);
    lock.leaveAsFound();
    const DestinationLock::Status held =
        lock.take(store.destination, ErrorSite::Verify, 10, [this](const Failure& f) { difference(errorBoxText(f)); });
    if (held == DestinationLock::Status::Cancelled) {
        m_result.cancelled = true;
        return;
    }
    if (held == DestinationLock::Status::Failed)
        return;
    const FsResult<VolumeInfo> volume = fs.volume(store.destination);
    // A volume that cannot be queried does not stop the verify; the tolerance is then chosen for
    // an empty file system type. One value serves all items of the store.
    const qint64 tolerance = TreeCompare::timeToleranceOf(volume.ok() ? volume.value.fsType : QString());
    for (const Item& listed : store.items) {
        if (m_cancel.isRequested() || m_result.cancelled) {
            // Returning here also skips the store check, so a stopped verify reports nothing about
            // numbering or leftovers.
            m_result.cancelled = true;
            return;
        }
        verifyItem(listed, store.destination, quick, tolerance);
    }
    StoreCheck check(fs, m_cancel);
    const StoreCheck::Result r = check.check(store.destination);
    for (const QString& d : r.differences)
        difference(d);
    // Notes are shown in the report but are not differences, so they leave the status alone.
    for (const QString& note : r.notes)
        m_progress.appendLine(note);
    if (r.cancelled)
        m_result.cancelled = true;
}

VerifyResult VerifyRun::run(const VerifyJob& job)
{
    m_result = {};
    const FsResult<QStringList> lines = readListLines(*m_ctx.fs, job.listPath);
    if (!lines.ok()) {
        m_progress.appendLine(tr("The list %1 cannot be read: %2").arg(job.listPath, lines.error.text));
        m_result.status = RunStatus::Unusable;
        return m_result;
    }
    // The stores in the order the list first names them, each with its items.
    QList<Store> stores;
    // Destination and exclusions are running state: a line affects the items below it. With item
    // A, an "Exclude:" line and item B, in that order, A gets no pattern and B gets one, because
    // each item stores its own copy.
    QString destination = job.destination;
    ExcludePatterns exclusions;
    m_leaveOutCaches = !m_ctx.settings || settingTruth(m_ctx, setting::kExcludeCacheFolders);
    for (const QString& text : lines.value) {
        const ListLine line = classifyListLine(text);
        if (line.kind == ListLine::Kind::Destination) {
            const std::optional<QString> named = destinationFrom(line.value);
            if (!named) {
                m_progress.appendLine(
                    tr("The destination of the list is not an absolute path and is not used: %1").arg(line.value));
                m_result.status = RunStatus::Unusable;
                // Stores are verified after the whole list is read, so a bad destination anywhere
                // in it ends the run before any copy is compared.
                return m_result;
            }
            destination = *named;
        } else if (line.kind == ListLine::Kind::Exclude) {
            exclusions.add(line.value); // one it cannot use, the backup run names
        } else if (line.kind == ListLine::Kind::Item) {
            // A destination named again rejoins its earlier store: the order X, Y, X gives two
            // stores, with both groups of X's items in the first. Each is thus locked and checked
            // once.
            auto it = std::find_if(stores.begin(), stores.end(),
                                   [&](const Store& s) { return s.destination == destination; });
            if (it == stores.end())
                it = stores.insert(stores.end(), Store{destination, {}});
            it->items.append(Item{text, exclusions});
        }
    }
    for (const Store& store : std::as_const(stores)) {
        if (m_cancel.isRequested() || m_result.cancelled)
            break;
        verifyStore(store, job.quick);
    }
    // Catches a request that came after the last check inside the loops.
    if (m_cancel.isRequested())
        m_result.cancelled = true;
    QString closing;
    if (m_result.cancelled) {
        closing = tr("The verification was stopped before its end.");
        m_result.status = worse(m_result.status, RunStatus::ItemFailed);
    } else if (m_result.differences.isEmpty()) {
        closing = tr("No differences: every item matches its stored copy, and the store is in order.");
    } else {
        closing = tr("Differences found: %1.").arg(m_result.differences.size());
    }
    // The closing line is appended here only on success; otherwise finishWithFailures() receives
    // it.
    if (m_result.status == RunStatus::Ok) {
        m_progress.appendLine(closing);
        m_progress.finish(false);
    } else {
        m_progress.finishWithFailures(false, closing);
    }
    return m_result;
}

} // namespace harbex
