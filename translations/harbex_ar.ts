<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar">
<context>
    <name>Autostart</name>
    <message>
        <source>The autostart entry name is not a plain file name</source>
        <translation>The autostart entry name is not a plain file name</translation>
    </message>
    <message>
        <source>Run this Application from your hard drive</source>
        <translation>Run this Application from your hard drive</translation>
    </message>
    <message>
        <source>The program&apos;s own path is not absolute</source>
        <translation>The program&apos;s own path is not absolute</translation>
    </message>
</context>
<context>
    <name>BackupRun</name>
    <message>
        <source>تأكد من توفر المجلد التالي</source>
        <translation>تأكد من توفر المجلد التالي</translation>
    </message>
    <message>
        <source>لا يمكن نسخ المسار التالي إلى المجلد المحدد</source>
        <translation>لا يمكن نسخ المسار التالي إلى المجلد المحدد</translation>
    </message>
    <message>
        <source>All 100 location slots of this name belong to other folders; rename the item to back it up:</source>
        <translation>All 100 location slots of this name belong to other folders; rename the item to back it up:</translation>
    </message>
    <message>
        <source>The name of the copy is too long for the destination&apos;s file system:</source>
        <translation>The name of the copy is too long for the destination&apos;s file system:</translation>
    </message>
    <message>
        <source>No change since last backup for the path:</source>
        <translation>No change since last backup for the path:</translation>
    </message>
    <message>
        <source>Backing: </source>
        <translation>Backing: </translation>
    </message>
    <message>
        <source>	Some files could not be copied; the next run copies the item again.</source>
        <translation>	Some files could not be copied; the next run copies the item again.</translation>
    </message>
    <message>
        <source>	Done.</source>
        <translation>	Done.</translation>
    </message>
    <message>
        <source>لا يوجد تحديد في قائمة النسخ</source>
        <translation>لا يوجد تحديد في قائمة النسخ</translation>
    </message>
    <message>
        <source>فشلت العملية بسبب عدم توفر مجلد النسخ إلى:</source>
        <translation>فشلت العملية بسبب عدم توفر مجلد النسخ إلى:</translation>
    </message>
    <message>
        <source>Another backup run is using this destination; waiting for it to end: </source>
        <translation>Another backup run is using this destination; waiting for it to end: </translation>
    </message>
    <message>
        <source>This list line holds a NUL byte or a control character and is not backed up:</source>
        <translation>This list line holds a NUL byte or a control character and is not backed up:</translation>
    </message>
    <message>
        <source>Not a file or folder (a pipe, socket or device), not backed up:</source>
        <translation>Not a file or folder (a pipe, socket or device), not backed up:</translation>
    </message>
    <message>
        <source>	The destination cannot take the copy: it is discarded, and every older copy is kept.</source>
        <translation>	The destination cannot take the copy: it is discarded, and every older copy is kept.</translation>
    </message>
    <message>
        <source>	The copies could not be renumbered; the store is as it was.</source>
        <translation>	The copies could not be renumbered; the store is as it was.</translation>
    </message>
    <message>
        <source>	The copies could not be renumbered, nor put back; the next run puts them back.</source>
        <translation>	The copies could not be renumbered, nor put back; the next run puts them back.</translation>
    </message>
    <message>
        <source>	The item is dated in the second of its copy or later; the next run looks at it again.</source>
        <translation>	The item is dated in the second of its copy or later; the next run looks at it again.</translation>
    </message>
    <message>
        <source>Not everything was backed up: %1 items and %2 files failed</source>
        <translation>Not everything was backed up: %1 items and %2 files failed</translation>
    </message>
    <message>
        <source>The destination of the list is not an absolute path and is not used: </source>
        <translation>The destination of the list is not an absolute path and is not used: </translation>
    </message>
    <message>
        <source>The copies count is not a number from 1 to 99 and is not used: </source>
        <translation>The copies count is not a number from 1 to 99 and is not used: </translation>
    </message>
    <message>
        <source>The destination cannot be locked, so two runs at once are not kept apart: </source>
        <translation>The destination cannot be locked, so two runs at once are not kept apart: </translation>
    </message>
</context>
<context>
    <name>Destination</name>
    <message>
        <source>فشلت العملية بسبب عدم توفر مجلد النسخ إلى:</source>
        <translation>فشلت العملية بسبب عدم توفر مجلد النسخ إلى:</translation>
    </message>
    <message>
        <source>The destination of the list is not an absolute path and is not used: </source>
        <translation>The destination of the list is not an absolute path and is not used: </translation>
    </message>
</context>
<context>
    <name>FileDialog</name>
    <message>
        <source>إضافة</source>
        <translation>إضافة</translation>
    </message>
    <message>
        <source>إضافة مجلد: </source>
        <translation>إضافة مجلد: </translation>
    </message>
    <message>
        <source>(افتح المجلد المطلوب اضافته ثم اختر حفظ)</source>
        <translation>(افتح المجلد المطلوب اضافته ثم اختر حفظ)</translation>
    </message>
    <message>
        <source>اختر مجلداً: </source>
        <translation>اختر مجلداً: </translation>
    </message>
    <message>
        <source>(إضافة جميع الملفات الموجودة في المجلد المفتوح)</source>
        <translation>(إضافة جميع الملفات الموجودة في المجلد المفتوح)</translation>
    </message>
    <message>
        <source>Invalid file dialog kind</source>
        <translation>Invalid file dialog kind</translation>
    </message>
</context>
<context>
    <name>FileTree</name>
    <message>
        <source>لا توجد مساحة كافية على القرص</source>
        <translation>لا توجد مساحة كافية على القرص</translation>
    </message>
</context>
<context>
    <name>Language</name>
    <message>
        <source>The current interface language is English. Do you want to change it to Arabic?</source>
        <translation>The current interface language is English. Do you want to change it to Arabic?</translation>
    </message>
</context>
<context>
    <name>ListFile</name>
    <message>
        <source>Invalid property value</source>
        <translation>Invalid property value</translation>
    </message>
    <message>
        <source>files in </source>
        <translation>files in </translation>
    </message>
    <message>
        <source>The destination of the list is not an absolute path and is not used: </source>
        <translation>The destination of the list is not an absolute path and is not used: </translation>
    </message>
</context>
<context>
    <name>PosixFileSystem</name>
    <message>
        <source>Not a regular file (a pipe, socket or device)</source>
        <translation>Not a regular file (a pipe, socket or device)</translation>
    </message>
</context>
<context>
    <name>Program</name>
    <message>
        <source>Path not found</source>
        <translation>Path not found</translation>
    </message>
    <message>
        <source>%1 is not available yet in this version of Harbex.</source>
        <translation>%1 is not available yet in this version of Harbex.</translation>
    </message>
    <message>
        <source>The folder of the backup lists cannot be created: </source>
        <translation>The folder of the backup lists cannot be created: </translation>
    </message>
    <message>
        <source>The restore view</source>
        <translation>The restore view</translation>
    </message>
    <message>
        <source>Author name is &apos;%1&apos;</source>
        <translation>Author name is &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Deleting temporary files</source>
        <translation>Deleting temporary files</translation>
    </message>
</context>
<context>
    <name>RecentFiles</name>
    <message>
        <source>Index &lt;&gt; 1</source>
        <translation>Index &lt;&gt; 1</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>The settings file cannot be read</source>
        <translation>The settings file cannot be read</translation>
    </message>
    <message>
        <source>The settings file cannot be written</source>
        <translation>The settings file cannot be written</translation>
    </message>
</context>
<context>
    <name>StoreLayout</name>
    <message>
        <source>Invalid copy number</source>
        <translation>Invalid copy number</translation>
    </message>
    <message>
        <source>Invalid location slot</source>
        <translation>Invalid location slot</translation>
    </message>
</context>
<context>
    <name>TreeCopy</name>
    <message>
        <source>	Failed: </source>
        <translation>	Failed: </translation>
    </message>
    <message>
        <source>	Skipped, not a file or folder: </source>
        <translation>	Skipped, not a file or folder: </translation>
    </message>
    <message>
        <source>Backing:</source>
        <translation>Backing:</translation>
    </message>
    <message>
        <source>Restoring: </source>
        <translation>Restoring: </translation>
    </message>
    <message>
        <source>The copy has no usable name: </source>
        <translation>The copy has no usable name: </translation>
    </message>
    <message>
        <source>The file kept changing while it was copied</source>
        <translation>The file kept changing while it was copied</translation>
    </message>
    <message>
        <source>Not a regular file (a pipe, socket or device)</source>
        <translation>Not a regular file (a pipe, socket or device)</translation>
    </message>
</context>
<context>
    <name>harbex::AboutBox</name>
    <message>
        <source>About Harbex</source>
        <translation>حول هاربكس</translation>
    </message>
    <message>
        <source>Version </source>
        <translation>رقم الإصدار: </translation>
    </message>
</context>
<context>
    <name>harbex::MainWindow</name>
    <message>
        <source>Harbex</source>
        <translation>هاربكس</translation>
    </message>
</context>
<context>
    <name>harbex::ProgressDialog</name>
    <message>
        <source>Harbex – please wait:</source>
        <translation>هاربكس - الرجاء الانتظار:</translation>
    </message>
    <message>
        <source>Don&apos;t close report when finished</source>
        <translation>إبقاء التقرير معروضاً عند الانتهاء</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
</context>
<context>
    <name>harbex::TrayIcon</name>
    <message>
        <source>Maximize</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Please Wait Harbex In Use</source>
        <translation>الرجاء الانتظار بينما تتم عملية النسخ الاحنياطي</translation>
    </message>
</context>
</TS>
