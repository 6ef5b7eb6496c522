#include "core/restore/DeleteCopies.h"

#include "core/restore/RestoreCopy.h"
#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/runtime/Interaction.h"
#include "core/store/CommentFile.h"
#include "core/util/FileSystem.h"
#include "core/util/FileTree.h"

namespace harbex::restore {

namespace {

using Status = DeleteResult::Status;

bool ask(UserDialogs& dialogs, const QString& text)
{
    MessageBoxRequest question = MessageBoxRequest::yesNo(text);
    question.rightToLeft = true;
    return dialogs.message(question) == MsgAnswer::Yes;
}

} // namespace

bool CopyDeletion::remove(const QString& copy)
{
    FileSystem& fs = *m_ctx.fs;
    const FsError removed = path::removeTree(fs, copy);
    if (removed)
        showMessage(*m_ctx.dialogs, removed.text);
    // Whatever the failure was, the comment goes only with its copy.
    if (fs.linkInfo(copy).exists())
        return false;
    if (const FsError e = path::removeTree(fs, store::commentPathOf(copy)))
        showMessage(*m_ctx.dialogs, e.text);
    return true;
}

DeleteResult CopyDeletion::deleteCopy(const StoredItem* item, const StoredCopy* copy, bool askFirst)
{
    DeleteResult result;
    if (!copy || copy->path.isEmpty() || !item) {
        showMessage(*m_ctx.dialogs, RestoreJob::noCopySelectedText());
        return result;
    }
    if (askFirst) {
        const QString kind = item->isFolder() ? tr("المجلد:") : tr("الملف:");
        const QString text = tr("هل تريد بالتأكيد حذف النسخة رقم ") + QStringLiteral("[") + copy->key
            + QStringLiteral("]") + tr("من ") + kind + QStringLiteral("\r\n") + item->name;
        if (!ask(*m_ctx.dialogs, text)) {
            result.status = Status::Declined;
            return result;
        }
    }
    result.status = Status::Done;
    (remove(copy->path) ? result.deleted : result.kept).append(copy->path);
    return result;
}

DeleteResult CopyDeletion::deleteAllCopies(const StoredItem* item, const QList<StoredCopy>& copies)
{
    DeleteResult result;
    if (!item) {
        showMessage(*m_ctx.dialogs, RestoreJob::noCopySelectedText());
        return result;
    }
    if (!ask(*m_ctx.dialogs,
             tr("هل تريد بالتأكيد حذف كافة النسخ الاحتياطية العائدة للملف:") + QStringLiteral("\r\n") + item->name)) {
        result.status = Status::Declined;
        return result;
    }
    result.status = Status::Done;
    for (auto it = copies.crbegin(); it != copies.crend(); ++it) {
        const DeleteResult one = deleteCopy(item, &*it, false);
        result.deleted += one.deleted;
        result.kept += one.kept;
    }
    return result;
}

} // namespace harbex::restore
