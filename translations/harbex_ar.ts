<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar">
<context>
    <name>Autostart</name>
    <message>
        <source>The autostart entry name is not a plain file name</source>
        <translation>اسم مدخل التشغيل التلقائي ليس اسم ملف بسيطاً</translation>
    </message>
    <message>
        <source>Run this Application from your hard drive</source>
        <translation>شغّل هذا البرنامج من القرص الصلب</translation>
    </message>
    <message>
        <source>The program&apos;s own path is not absolute</source>
        <translation>مسار البرنامج نفسه ليس مساراً مطلقاً</translation>
    </message>
</context>
<context>
    <name>BackupAge</name>
    <message>
        <source>Your files have not been backed up for a while</source>
        <translation>لم تُنسخ ملفاتك احتياطياً منذ مدة</translation>
    </message>
    <message numerus="yes">
        <source>Your files have not been backed up yet: the disk holding %1 has not been there for %n days.</source>
        <translation>
            <numerusform>لم تُنسخ ملفاتك احتياطياً بعد: القرص الذي يحمل %1 غائب منذ %n يوم.</numerusform>
            <numerusform>لم تُنسخ ملفاتك احتياطياً بعد: القرص الذي يحمل %1 غائب منذ يوم واحد.</numerusform>
            <numerusform>لم تُنسخ ملفاتك احتياطياً بعد: القرص الذي يحمل %1 غائب منذ يومين.</numerusform>
            <numerusform>لم تُنسخ ملفاتك احتياطياً بعد: القرص الذي يحمل %1 غائب منذ %n أيام.</numerusform>
            <numerusform>لم تُنسخ ملفاتك احتياطياً بعد: القرص الذي يحمل %1 غائب منذ %n يومًا.</numerusform>
            <numerusform>لم تُنسخ ملفاتك احتياطياً بعد: القرص الذي يحمل %1 غائب منذ %n يوم.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Your files have not been backed up yet: the backups of the last %n days did not go through.</source>
        <translation>
            <numerusform>لم تُنسخ ملفاتك احتياطياً بعد: لم تكتمل عمليات النسخ خلال آخر %n يوم.</numerusform>
            <numerusform>لم تُنسخ ملفاتك احتياطياً بعد: لم تكتمل عمليات النسخ خلال آخر يوم واحد.</numerusform>
            <numerusform>لم تُنسخ ملفاتك احتياطياً بعد: لم تكتمل عمليات النسخ خلال آخر يومين.</numerusform>
            <numerusform>لم تُنسخ ملفاتك احتياطياً بعد: لم تكتمل عمليات النسخ خلال آخر %n أيام.</numerusform>
            <numerusform>لم تُنسخ ملفاتك احتياطياً بعد: لم تكتمل عمليات النسخ خلال آخر %n يومًا.</numerusform>
            <numerusform>لم تُنسخ ملفاتك احتياطياً بعد: لم تكتمل عمليات النسخ خلال آخر %n يوم.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Your files were last backed up %n days ago: the disk holding %1 was not there.</source>
        <translation>
            <numerusform>آخر نسخ احتياطي لملفاتك كان قبل %n يوم: القرص الذي يحمل %1 لم يكن موجوداً.</numerusform>
            <numerusform>آخر نسخ احتياطي لملفاتك كان قبل يوم واحد: القرص الذي يحمل %1 لم يكن موجوداً.</numerusform>
            <numerusform>آخر نسخ احتياطي لملفاتك كان قبل يومين: القرص الذي يحمل %1 لم يكن موجوداً.</numerusform>
            <numerusform>آخر نسخ احتياطي لملفاتك كان قبل %n أيام: القرص الذي يحمل %1 لم يكن موجوداً.</numerusform>
            <numerusform>آخر نسخ احتياطي لملفاتك كان قبل %n يومًا: القرص الذي يحمل %1 لم يكن موجوداً.</numerusform>
            <numerusform>آخر نسخ احتياطي لملفاتك كان قبل %n يوم: القرص الذي يحمل %1 لم يكن موجوداً.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Your files were last backed up %n days ago: the backups since did not go through.</source>
        <translation>
            <numerusform>آخر نسخ احتياطي لملفاتك كان قبل %n يوم: لم تكتمل عمليات النسخ منذ ذلك الحين.</numerusform>
            <numerusform>آخر نسخ احتياطي لملفاتك كان قبل يوم واحد: لم تكتمل عمليات النسخ منذ ذلك الحين.</numerusform>
            <numerusform>آخر نسخ احتياطي لملفاتك كان قبل يومين: لم تكتمل عمليات النسخ منذ ذلك الحين.</numerusform>
            <numerusform>آخر نسخ احتياطي لملفاتك كان قبل %n أيام: لم تكتمل عمليات النسخ منذ ذلك الحين.</numerusform>
            <numerusform>آخر نسخ احتياطي لملفاتك كان قبل %n يومًا: لم تكتمل عمليات النسخ منذ ذلك الحين.</numerusform>
            <numerusform>آخر نسخ احتياطي لملفاتك كان قبل %n يوم: لم تكتمل عمليات النسخ منذ ذلك الحين.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Your files were last backed up %n days ago: no backup has run since.</source>
        <translation>
            <numerusform>آخر نسخ احتياطي لملفاتك كان قبل %n يوم: لم يجرِ أي نسخ منذ ذلك الحين.</numerusform>
            <numerusform>آخر نسخ احتياطي لملفاتك كان قبل يوم واحد: لم يجرِ أي نسخ منذ ذلك الحين.</numerusform>
            <numerusform>آخر نسخ احتياطي لملفاتك كان قبل يومين: لم يجرِ أي نسخ منذ ذلك الحين.</numerusform>
            <numerusform>آخر نسخ احتياطي لملفاتك كان قبل %n أيام: لم يجرِ أي نسخ منذ ذلك الحين.</numerusform>
            <numerusform>آخر نسخ احتياطي لملفاتك كان قبل %n يومًا: لم يجرِ أي نسخ منذ ذلك الحين.</numerusform>
            <numerusform>آخر نسخ احتياطي لملفاتك كان قبل %n يوم: لم يجرِ أي نسخ منذ ذلك الحين.</numerusform>
        </translation>
    </message>
    <message>
        <source>Last backup: none yet.</source>
        <translation>آخر نسخ احتياطي: لا يوجد بعد.</translation>
    </message>
    <message>
        <source>Last backup: today at %1.</source>
        <translation>آخر نسخ احتياطي: اليوم الساعة %1.</translation>
    </message>
    <message>
        <source>Last backup: yesterday at %1.</source>
        <translation>آخر نسخ احتياطي: أمس الساعة %1.</translation>
    </message>
    <message numerus="yes">
        <source>Last backup: %1 (%n days ago).</source>
        <translation>
            <numerusform>آخر نسخ احتياطي: %1 (قبل %n يوم).</numerusform>
            <numerusform>آخر نسخ احتياطي: %1 (قبل يوم واحد).</numerusform>
            <numerusform>آخر نسخ احتياطي: %1 (قبل يومين).</numerusform>
            <numerusform>آخر نسخ احتياطي: %1 (قبل %n أيام).</numerusform>
            <numerusform>آخر نسخ احتياطي: %1 (قبل %n يومًا).</numerusform>
            <numerusform>آخر نسخ احتياطي: %1 (قبل %n يوم).</numerusform>
        </translation>
    </message>
    <message>
        <source>The last run found the disk holding %1 missing.</source>
        <translation>وجد التشغيل الأخير القرص الذي يحمل %1 غائباً.</translation>
    </message>
    <message>
        <source>The last run did not go through.</source>
        <translation>لم يكتمل التشغيل الأخير.</translation>
    </message>
</context>
<context>
    <name>BackupRun</name>
    <message>
        <source>All 100 location slots of this name belong to other folders; rename the item to back it up:</source>
        <translation>جميع خانات المواقع المئة لهذا الاسم تعود لمجلدات أخرى؛ غيّر اسم العنصر لنسخه احتياطياً:</translation>
    </message>
    <message>
        <source>The name of the copy is too long for the destination&apos;s file system:</source>
        <translation>اسم النسخة أطول مما يسمح به نظام ملفات مجلد النسخ:</translation>
    </message>
    <message>
        <source>No change since last backup for the path:</source>
        <translation>لا تغيير منذ آخر نسخ احتياطي للمسار:</translation>
    </message>
    <message>
        <source>	Done.</source>
        <translation>	تم.</translation>
    </message>
    <message>
        <source>This list line holds a NUL byte or a control character and is not backed up:</source>
        <translation>يحوي هذا السطر من القائمة بايتاً فارغاً أو محرف تحكم، فلا يُنسخ:</translation>
    </message>
    <message>
        <source>Not a file or folder (a pipe, socket or device), not backed up:</source>
        <translation>ليس ملفاً ولا مجلداً (أنبوب أو مقبس أو جهاز)، فلا يُنسخ:</translation>
    </message>
    <message>
        <source>	The destination cannot take the copy: it is discarded, and every older copy is kept.</source>
        <translation>	لا يتسع مجلد النسخ للنسخة: أُهملت، وبقيت كل النسخ الأقدم.</translation>
    </message>
    <message>
        <source>	The copies could not be renumbered; the store is as it was.</source>
        <translation>	تعذرت إعادة ترقيم النسخ؛ بقي المخزن كما كان.</translation>
    </message>
    <message>
        <source>	The copies could not be renumbered, nor put back; the next run puts them back.</source>
        <translation>	تعذرت إعادة ترقيم النسخ وتعذرت إعادتها؛ تعيدها عملية النسخ التالية.</translation>
    </message>
    <message>
        <source>Not everything was backed up: %1 items and %2 files failed</source>
        <translation>لم يُنسخ كل شيء: فشل %1 من العناصر و%2 من الملفات</translation>
    </message>
    <message>
        <source>	Some files could not be copied; the copy holds all the others.</source>
        <translation>	تعذر نسخ بعض الملفات؛ تحوي النسخة كل ما عداها.</translation>
    </message>
    <message>
        <source>	The destination %1 could not be tried out (%2); it is taken to keep everything a copy holds.</source>
        <translation>	تعذرت تجربة مجلد النسخ %1 (%2)؛ يُعدّ قادراً على حفظ كل ما تحويه النسخة.</translation>
    </message>
    <message>
        <source>	The destination %1 cannot keep %2: its copies lack them, and the test for changes leaves them out.</source>
        <translation>	لا يستطيع مجلد النسخ %1 حفظ %2: تخلو نسخه منها، ويتجاهلها فحص التغييرات.</translation>
    </message>
    <message>
        <source>The run was stopped before its end; the copy it was making was removed.</source>
        <translation>أُوقفت العملية قبل نهايتها؛ وحُذفت النسخة التي كانت تصنعها.</translation>
    </message>
    <message>
        <source>The copies count %1 is not a number from 1 to 20; %2 copies are kept.</source>
        <translation>عدد النسخ %1 ليس عدداً من 1 إلى 20؛ يُحتفظ بـ %2 من النسخ.</translation>
    </message>
    <message>
        <source>The copies count of the line &quot;%1&quot; is not a number from 1 to 20; the count stays %2.</source>
        <translation>عدد النسخ في السطر &quot;%1&quot; ليس عدداً من 1 إلى 20؛ يبقى العدد %2.</translation>
    </message>
    <message>
        <source>	Entries left out by the list&apos;s exclusions: %1; cache folders left out: %2.</source>
        <translation>	المدخلات المستثناة بقواعد الاستثناء في القائمة: %1؛ مجلدات التخزين المؤقت المستثناة: %2.</translation>
    </message>
    <message>
        <source>The run failed because the destination folder is not there: %1</source>
        <translation>فشلت العملية بسبب عدم توفر مجلد النسخ إلى: %1</translation>
    </message>
    <message>
        <source>Make sure this folder is there:</source>
        <translation>تأكد من توفر المجلد التالي</translation>
    </message>
    <message>
        <source>This path cannot be copied to the chosen folder:</source>
        <translation>لا يمكن نسخ المسار التالي إلى المجلد المحدد</translation>
    </message>
    <message>
        <source>Backing: %1</source>
        <translation>جارٍ النسخ: %1</translation>
    </message>
    <message>
        <source>	This destination cannot share unchanged files between copies, so they are copied whole: %1</source>
        <translation>	لا يستطيع مجلد النسخ هذا مشاركة الملفات غير المتغيرة بين النسخ، فتُنسخ كاملة: %1</translation>
    </message>
    <message>
        <source>	This destination cannot share unchanged files between copies, so they are copied whole: %1 - %2</source>
        <translation>	لا يستطيع مجلد النسخ هذا مشاركة الملفات غير المتغيرة بين النسخ، فتُنسخ كاملة: %1 - %2</translation>
    </message>
    <message>
        <source>The destination of the list is not an absolute path and is not used: %1</source>
        <translation>مجلد النسخ في القائمة ليس مساراً مطلقاً فلا يُستعمل: %1</translation>
    </message>
    <message>
        <source>This exclusion is not a usable pattern and is not used: %1</source>
        <translation>هذا الاستثناء ليس نمطاً صالحاً فلا يُستعمل: %1</translation>
    </message>
    <message>
        <source>Nothing is selected in the backup list</source>
        <translation>لا يوجد تحديد في قائمة النسخ</translation>
    </message>
</context>
<context>
    <name>BatteryWait</name>
    <message>
        <source>The computer runs on battery: the backup waits until it is on mains power.</source>
        <translation>يعمل الحاسوب على البطارية: ينتظر النسخ الاحتياطي حتى يتصل بالتيار الكهربائي.</translation>
    </message>
    <message>
        <source>The computer is on mains power: the backup goes ahead.</source>
        <translation>الحاسوب متصل بالتيار الكهربائي: يبدأ النسخ الاحتياطي.</translation>
    </message>
</context>
<context>
    <name>CleanerFolders</name>
    <message>
        <source>the folder&apos;s name is not readable text</source>
        <translation>اسم المجلد ليس نصاً مقروءاً</translation>
    </message>
    <message>
        <source>not an absolute path</source>
        <translation>ليس مساراً مطلقاً</translation>
    </message>
    <message>
        <source>the root folder, the home folder or a folder that holds it</source>
        <translation>المجلد الجذر أو المجلد الشخصي أو مجلد يحتويه</translation>
    </message>
    <message>
        <source>no home folder is set</source>
        <translation>لم يُعيَّن مجلد شخصي</translation>
    </message>
</context>
<context>
    <name>CleanerJob</name>
    <message>
        <source>Deleting</source>
        <translation>حذف</translation>
    </message>
    <message>
        <source>Keeping</source>
        <translation>إبقاء</translation>
    </message>
    <message>
        <source>Passed over</source>
        <translation>تخطٍّ</translation>
    </message>
    <message>
        <source>Not cleaned</source>
        <translation>لم يُنظَّف</translation>
    </message>
    <message>
        <source>what the running programs hold open is unknown</source>
        <translation>ما تفتحه البرامج العاملة غير معروف</translation>
    </message>
</context>
<context>
    <name>CopyDeletion</name>
    <message>
        <source>The stored copy changed since the lists were made, so it was not deleted; look at the lists again:<byte value="xd"/>
%1</source>
        <translation>تغيرت النسخة المخزنة منذ إعداد القوائم، فلم تُحذف؛ راجع القوائم من جديد:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Do you really want to delete copy number [%1] of the folder:<byte value="xd"/>
%2</source>
        <translation>هل تريد بالتأكيد حذف النسخة رقم [%1]من المجلد:<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>Do you really want to delete copy number [%1] of the file:<byte value="xd"/>
%2</source>
        <translation>هل تريد بالتأكيد حذف النسخة رقم [%1]من الملف:<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>Do you really want to delete all the backups of the file:<byte value="xd"/>
%1</source>
        <translation>هل تريد بالتأكيد حذف كافة النسخ الاحتياطية العائدة للملف:<byte value="xd"/>
%1</translation>
    </message>
</context>
<context>
    <name>DesktopLauncher</name>
    <message>
        <source>It is not there.</source>
        <translation>غير موجود.</translation>
    </message>
    <message>
        <source>The desktop has no program that opens it.</source>
        <translation>لا يوجد على سطح المكتب برنامج يفتحه.</translation>
    </message>
    <message>
        <source>%1 could not be opened: %2</source>
        <translation>تعذّر فتح %1: %2</translation>
    </message>
</context>
<context>
    <name>DesktopNotifications</name>
    <message>
        <source>Harbex</source>
        <translation>هاربكس</translation>
    </message>
</context>
<context>
    <name>Destination</name>
    <message>
        <source>The destination of the list is not an absolute path and is not used: </source>
        <translation>مجلد النسخ في القائمة ليس مساراً مطلقاً فلا يُستعمل: </translation>
    </message>
    <message>
        <source>The run failed because the destination folder is not there:<byte value="xd"/>
%1</source>
        <translation>فشلت العملية بسبب عدم توفر مجلد النسخ إلى:<byte value="xd"/>
%1</translation>
    </message>
</context>
<context>
    <name>DestinationLock</name>
    <message>
        <source>Another backup run, restore or deletion is using this destination; waiting for it to end: %1</source>
        <translation>عملية نسخ أو استعادة أو حذف أخرى تستعمل مجلد النسخ هذا؛ بانتظار انتهائها: %1</translation>
    </message>
    <message>
        <source>The destination cannot be locked, so two runs at once are not kept apart: %1 - %2</source>
        <translation>تعذر قفل مجلد النسخ، فلا يمكن منع عمليتين في وقت واحد: %1 - %2</translation>
    </message>
</context>
<context>
    <name>DestinationProbe</name>
    <message>
        <source>%1 s</source>
        <translation>%1 ث</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ملي ث</translation>
    </message>
    <message>
        <source>%1 µs</source>
        <translation>%1 ميكرو ث</translation>
    </message>
    <message>
        <source>hard links</source>
        <translation>الروابط الصلبة</translation>
    </message>
    <message>
        <source>symbolic links</source>
        <translation>الروابط الرمزية</translation>
    </message>
    <message>
        <source>permissions</source>
        <translation>الأذونات</translation>
    </message>
    <message>
        <source>owners and groups</source>
        <translation>المالكين والمجموعات</translation>
    </message>
    <message>
        <source>extended attributes</source>
        <translation>السمات الموسعة</translation>
    </message>
    <message>
        <source>access control lists</source>
        <translation>قوائم التحكم بالوصول</translation>
    </message>
    <message>
        <source>modification times</source>
        <translation>أوقات التعديل</translation>
    </message>
    <message>
        <source>modification times finer than %1</source>
        <translation>أوقات التعديل الأدق من %1</translation>
    </message>
</context>
<context>
    <name>ErrorBox</name>
    <message>
        <source>Module</source>
        <translation>الوحدة</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>النافذة</translation>
    </message>
    <message>
        <source>Class Module</source>
        <translation>وحدة الصنف</translation>
    </message>
    <message>
        <source>Error %1 in line %2<byte value="xd"/>
%3<byte value="xd"/>
in procedure %4 of %5 %6</source>
        <translation>الخطأ %1 في السطر %2<byte value="xd"/>
%3<byte value="xd"/>
في الإجراء %4 من %5 %6</translation>
    </message>
</context>
<context>
    <name>FileDialog</name>
    <message>
        <source>Invalid file dialog kind</source>
        <translation>نوع غير صالح لنافذة الملفات</translation>
    </message>
    <message>
        <source>Backup task</source>
        <translation>مهمة نسخ احتياطي</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>إضافة</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>مجلد</translation>
    </message>
    <message>
        <source>Add folder: (open the folder to add, then choose Save)</source>
        <translation>إضافة مجلد: (افتح المجلد المطلوب اضافته ثم اختر حفظ)</translation>
    </message>
    <message>
        <source>Rule</source>
        <translation>قاعدة</translation>
    </message>
    <message>
        <source>Choose a folder: (adds all the files in the opened folder)</source>
        <translation>اختر مجلداً: (إضافة جميع الملفات الموجودة في المجلد المفتوح)</translation>
    </message>
</context>
<context>
    <name>FileTree</name>
    <message>
        <source>There is not enough space on the disk<byte value="xd"/>
%1</source>
        <translation>لا توجد مساحة كافية على القرص<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>%1MByte</source>
        <translation>%1 ميغابايت</translation>
    </message>
    <message>
        <source>%1KByte</source>
        <translation>%1 كيلوبايت</translation>
    </message>
    <message>
        <source>%1Byte</source>
        <translation>%1 بايت</translation>
    </message>
</context>
<context>
    <name>ListDocument</name>
    <message>
        <source>%1- Manual backup task [%2]</source>
        <translation>%1- مهمة نسخ يدوي [%2]</translation>
    </message>
    <message>
        <source>%1 already exists. Do you want to replace it?</source>
        <translation>%1 موجود مسبقاً. هل تريد استبداله؟</translation>
    </message>
</context>
<context>
    <name>ListEditor</name>
    <message>
        <source>Adding file</source>
        <translation>إضافة ملف</translation>
    </message>
    <message>
        <source>Adding</source>
        <translation>إضافة</translation>
    </message>
    <message>
        <source>Add sub path; not a drive</source>
        <translation>أضف مساراً فرعياً، لا قرصاً كاملاً</translation>
    </message>
    <message>
        <source>Nothing is selected in the backup list</source>
        <translation>لا يوجد تحديد في قائمة النسخ</translation>
    </message>
</context>
<context>
    <name>ListFile</name>
    <message>
        <source>Invalid property value</source>
        <translation>قيمة غير صالحة</translation>
    </message>
    <message>
        <source>The destination of the list is not an absolute path and is not used: %1</source>
        <translation>مجلد النسخ في القائمة ليس مساراً مطلقاً فلا يُستعمل: %1</translation>
    </message>
</context>
<context>
    <name>OpenFiles</name>
    <message>
        <source>No process can be seen in %1</source>
        <translation>لا يمكن رؤية أي عملية في %1</translation>
    </message>
</context>
<context>
    <name>PartsRestoreJob</name>
    <message>
        <source>No part of the copy was chosen to be restored.</source>
        <translation>لم يُختر أي جزء من النسخة لاستعادته.</translation>
    </message>
    <message>
        <source>Restoring: </source>
        <translation>جارٍ الاستعادة: </translation>
    </message>
    <message>
        <source>The folder this item came from is not known or no longer there; choose a folder to restore to.</source>
        <translation>المجلد الذي جاء منه هذا العنصر غير معروف أو لم يعد موجوداً؛ اختر مجلداً للاستعادة إليه.</translation>
    </message>
    <message>
        <source>Not everything was restored.</source>
        <translation>لم تتم استعادة كل شيء.</translation>
    </message>
    <message>
        <source>Two of the chosen parts would be restored to the same place:<byte value="xd"/>
%1</source>
        <translation>سيُستعاد جزآن من الأجزاء المختارة إلى المكان نفسه:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>This path does not lie inside the copy:<byte value="xd"/>
%1</source>
        <translation>هذا المسار لا يقع داخل النسخة:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>The stored copy holds no such file or folder:<byte value="xd"/>
%1</source>
        <translation>لا تحوي النسخة المخزنة ملفاً أو مجلداً كهذا:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Something that is not a folder stands in the way, so nothing was restored:<byte value="xd"/>
%1</source>
        <translation>يعترض الطريق شيء ليس مجلداً، فلم يُستعد شيء:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Something of another kind stands where this is restored, so nothing was restored:<byte value="xd"/>
%1</source>
        <translation>يوجد شيء من نوع آخر في مكان الاستعادة، فلم يُستعد شيء:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Only parts of a folder copy can be restored this way:<byte value="xd"/>
%1</source>
        <translation>لا تُستعاد بهذه الطريقة إلا أجزاء من نسخة مجلد:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>The folder to restore to does not exist:<byte value="xd"/>
%1</source>
        <translation>المجلد المطلوب الاستعادة إليه غير موجود:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>This path cannot be copied to the chosen folder:<byte value="xd"/>
%1</source>
        <translation>لا يمكن نسخ المسار التالي إلى المجلد المحدد<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>The stored copy changed since the lists were made, so nothing was restored; look at the lists again:<byte value="xd"/>
%1</source>
        <translation>تغيرت النسخة المخزنة منذ إعداد القوائم، فلم يُستعد شيء؛ راجع القوائم من جديد:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>The present state could not be kept as a safety copy, so nothing was restored:<byte value="xd"/>
%1</source>
        <translation>تعذر حفظ الحالة الراهنة نسخةً احتياطية للأمان، فلم يُستعد شيء:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Restore the chosen files and folders of this copy to this folder?<byte value="xd"/>
%1<byte value="xd"/>
Files replaced: %2<byte value="xd"/>
Files added: %3<byte value="xd"/>
What is replaced is kept in the store as a safety copy first, unless a stored copy holds it already.</source>
        <translation>هل تريد استعادة الملفات والمجلدات المختارة من هذه النسخة إلى هذا المجلد؟<byte value="xd"/>
%1<byte value="xd"/>
الملفات المستبدلة: %2<byte value="xd"/>
الملفات المضافة: %3<byte value="xd"/>
يُحفظ ما يُستبدل في المخزن أولاً نسخةً للأمان، ما لم تكن نسخة مخزنة تحويه.</translation>
    </message>
</context>
<context>
    <name>PosixFileSystem</name>
    <message>
        <source>Not a regular file (a pipe, socket or device)</source>
        <translation>ليس ملفاً عادياً (أنبوب أو مقبس أو جهاز)</translation>
    </message>
    <message>
        <source>The destination cannot hold the extended attribute %1 of this size</source>
        <translation>لا يتسع مجلد النسخ للسمة الموسعة %1 بهذا الحجم</translation>
    </message>
</context>
<context>
    <name>Product</name>
    <message>
        <source>Harbex</source>
        <translation>هاربكس</translation>
    </message>
</context>
<context>
    <name>Program</name>
    <message>
        <source>Path not found</source>
        <translation>المسار غير موجود</translation>
    </message>
    <message>
        <source>Author name is &apos;%1&apos;</source>
        <translation>اسم المؤلف &apos;%1&apos;</translation>
    </message>
    <message>
        <source>The report of this run cannot be kept in %1: %2</source>
        <translation>لا يمكن حفظ تقرير هذا التشغيل في %1: %2</translation>
    </message>
    <message>
        <source>Harbex %1, started %2: %3</source>
        <translation>هاربكس %1، بدأ في %2: %3</translation>
    </message>
    <message>
        <source>Ended with exit status %1</source>
        <translation>انتهى برمز الخروج %1</translation>
    </message>
    <message>
        <source>The path after /B is empty: give a list, a file or a folder, or nothing for the default list.</source>
        <translation>المسار بعد /B فارغ: أعطِ قائمة أو ملفاً أو مجلداً، أو لا شيء للقائمة الافتراضية.</translation>
    </message>
    <message>
        <source>The folder of the backup lists cannot be created: %1</source>
        <translation>تعذر إنشاء مجلد قوائم النسخ: %1</translation>
    </message>
</context>
<context>
    <name>QGuiApplication</name>
    <message>
        <source>QT_LAYOUT_DIRECTION</source>
        <translation>RTL</translation>
    </message>
</context>
<context>
    <name>QtDialogs</name>
    <message>
        <source>OK</source>
        <translation>موافق</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>نعم</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>لا</translation>
    </message>
</context>
<context>
    <name>RecentFiles</name>
    <message>
        <source>Index &lt;&gt; 1</source>
        <translation>الرقم ليس 1</translation>
    </message>
</context>
<context>
    <name>RestoreJob</name>
    <message>
        <source>Restoring: </source>
        <translation>جارٍ الاستعادة: </translation>
    </message>
    <message>
        <source>There are no files in the restore list</source>
        <translation>لا يوجد تحديد في قائمة الاستعادة</translation>
    </message>
    <message>
        <source>The copy has no usable name: %1</source>
        <translation>ليس للنسخة اسم صالح: %1</translation>
    </message>
    <message>
        <source>The copy cannot be restored under this name: %1</source>
        <translation>لا يمكن استعادة النسخة بهذا الاسم: %1</translation>
    </message>
    <message>
        <source>This path cannot be copied to the chosen folder:<byte value="xd"/>
%1</source>
        <translation>لا يمكن نسخ المسار التالي إلى المجلد المحدد<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Do you really want to delete the following file and replace it with the backup copy:<byte value="xd"/>
%1</source>
        <translation>هل تريد بالتأكيد حذف الملف التالي واستبداله بالنسخة الاحتياطية:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>The stored copy changed since the lists were made, so nothing was restored; look at the lists again:<byte value="xd"/>
%1</source>
        <translation>تغيرت النسخة المخزنة منذ إعداد القوائم، فلم يُستعد شيء؛ راجع القوائم من جديد:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>The present state could not be kept as a safety copy, so nothing was restored:<byte value="xd"/>
%1</source>
        <translation>تعذر حفظ الحالة الراهنة نسخةً احتياطية للأمان، فلم يُستعد شيء:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Files this restore replaces in the folder: %1; files it adds: %2.</source>
        <translation>الملفات التي تستبدلها هذه الاستعادة في المجلد: %1؛ والملفات التي تضيفها: %2.</translation>
    </message>
</context>
<context>
    <name>RunLog</name>
    <message>
        <source>%1 more per-file lines of this run are left out of the log (it keeps the first %2).</source>
        <translation>لم يُكتب في السجل %1 سطرًا آخر من أسطر الملفات في هذا التشغيل (يحتفظ السجل بأول %2).</translation>
    </message>
</context>
<context>
    <name>RunNotice</name>
    <message>
        <source>The backup of the default list did not go through</source>
        <translation>لم يكتمل نسخ القائمة الافتراضية</translation>
    </message>
    <message>
        <source>The backup of %1 did not go through</source>
        <translation>لم يكتمل نسخ %1</translation>
    </message>
    <message>
        <source>Deleting temporary files did not go through</source>
        <translation>لم يكتمل حذف الملفات المؤقتة</translation>
    </message>
    <message>
        <source>The command line or the list could not be used.</source>
        <translation>تعذر استخدام سطر الأوامر أو القائمة.</translation>
    </message>
    <message>
        <source>Some items or files failed.</source>
        <translation>فشل بعض العناصر أو الملفات.</translation>
    </message>
    <message>
        <source>No report of the run could be kept.</source>
        <translation>تعذر حفظ تقرير التشغيل.</translation>
    </message>
    <message>
        <source>The report of the run is in %1</source>
        <translation>تقرير التشغيل محفوظ في %1</translation>
    </message>
</context>
<context>
    <name>Schedule</name>
    <message>
        <source>The service manager cannot start the program from its path: %1</source>
        <translation>لا يستطيع مدير الخدمات تشغيل البرنامج من مساره: %1</translation>
    </message>
    <message>
        <source>The service manager cannot watch the destination %1: its path has blanks at either end or characters it cannot hold</source>
        <translation>لا يستطيع مدير الخدمات مراقبة الوجهة %1: في أول مسارها أو آخره فراغات، أو فيه محارف لا يقبلها</translation>
    </message>
    <message>
        <source>This session has no service manager of its own (systemd --user), so Harbex cannot start its backups by itself. To back up every hour, add this line to your crontab (crontab -e):</source>
        <translation>لا يوجد في هذه الجلسة مدير خدمات خاص بها (systemd --user)، لذا لا يستطيع هاربكس بدء النسخ الاحتياطي بنفسه. للنسخ كل ساعة، أضف هذا السطر إلى جدول crontab الخاص بك (crontab -e):</translation>
    </message>
    <message>
        <source>This session has no service manager of its own (systemd --user), so Harbex cannot start its backups by itself. To back up every day, add this line to your crontab (crontab -e):</source>
        <translation>لا يوجد في هذه الجلسة مدير خدمات خاص بها (systemd --user)، لذا لا يستطيع هاربكس بدء النسخ الاحتياطي بنفسه. للنسخ كل يوم، أضف هذا السطر إلى جدول crontab الخاص بك (crontab -e):</translation>
    </message>
    <message>
        <source>This session has no service manager of its own (systemd --user), so Harbex cannot start its backups by itself. To back up every week, add this line to your crontab (crontab -e):</source>
        <translation>لا يوجد في هذه الجلسة مدير خدمات خاص بها (systemd --user)، لذا لا يستطيع هاربكس بدء النسخ الاحتياطي بنفسه. للنسخ كل أسبوع، أضف هذا السطر إلى جدول crontab الخاص بك (crontab -e):</translation>
    </message>
    <message>
        <source>This session has no service manager of its own (systemd --user), so Harbex cannot start a backup when the destination appears.</source>
        <translation>لا يوجد في هذه الجلسة مدير خدمات خاص بها (systemd --user)، لذا لا يستطيع هاربكس بدء النسخ الاحتياطي عند ظهور الوجهة.</translation>
    </message>
</context>
<context>
    <name>ScheduledStart</name>
    <message>
        <source>The last complete backup ended at %1: the next one is due at %2.</source>
        <translation>انتهى آخر نسخ احتياطي كامل في %1: يحين النسخ التالي في %2.</translation>
    </message>
    <message>
        <source>The destination %1 is not there: this backup is left out.</source>
        <translation>الوجهة %1 غير موجودة: لن يجري هذا النسخ الاحتياطي.</translation>
    </message>
    <message>
        <source>How this run ended cannot be recorded in %1: %2</source>
        <translation>تعذر تسجيل نتيجة هذا التشغيل في %1: %2</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>The settings file cannot be read</source>
        <translation>تعذرت قراءة ملف الإعدادات</translation>
    </message>
    <message>
        <source>The settings file cannot be written</source>
        <translation>تعذرت كتابة ملف الإعدادات</translation>
    </message>
</context>
<context>
    <name>StoreCheck</name>
    <message>
        <source>%1: the store cannot be listed: %2</source>
        <translation>%1: تعذر سرد محتويات المخزن: %2</translation>
    </message>
    <message>
        <source>%1: left over from a job that ended; the next backup run removes it</source>
        <translation>%1: بقايا مهمة انتهت؛ يزيلها تشغيل النسخ التالي</translation>
    </message>
    <message>
        <source>%1: the stored copy has no comment file</source>
        <translation>%1: لا يوجد ملف تعليق للنسخة المخزنة</translation>
    </message>
    <message>
        <source>%1: copy %2 is missing, copy %3 is there</source>
        <translation>%1: النسخة %2 مفقودة، والنسخة %3 موجودة</translation>
    </message>
    <message>
        <source>%1: no longer the same file as in copy 1, though equal to it</source>
        <translation>%1: لم يعد الملف نفسه الذي في النسخة 1 رغم تطابقهما</translation>
    </message>
    <message>
        <source>The generations in %1 share no files (sharing is off, or the destination cannot hold hard links): each takes the space of a full copy.</source>
        <translation>لا تتشارك الأجيال في %1 أي ملفات (المشاركة متوقفة، أو لا تقبل الوجهة الروابط الصلبة): كل جيل يشغل مساحة نسخة كاملة.</translation>
    </message>
</context>
<context>
    <name>StoreCommandLine</name>
    <message>
        <source>The option %1 needs a value.</source>
        <translation>الخيار %1 يحتاج إلى قيمة.</translation>
    </message>
    <message>
        <source>The option %1 is given twice.</source>
        <translation>الخيار %1 مذكور مرتين.</translation>
    </message>
    <message>
        <source>Not a copy number (1 to 99, or N01, U01 and so on): %1</source>
        <translation>ليس رقم نسخة (من 1 إلى 99، أو N01 و U01 وما شابه): %1</translation>
    </message>
    <message>
        <source>Unknown option for %1: %2</source>
        <translation>خيار غير معروف لـ %1: %2</translation>
    </message>
    <message>
        <source>%1 needs a path.</source>
        <translation>%1 يحتاج إلى مسار.</translation>
    </message>
    <message>
        <source>Too many arguments for %1: %2</source>
        <translation>وسائط أكثر من اللازم لـ %1: %2</translation>
    </message>
    <message>
        <source>--find needs a pattern.</source>
        <translation>--find يحتاج إلى نمط.</translation>
    </message>
    <message>
        <source>Give either a list or a store folder, not both.</source>
        <translation>حدد قائمة أو مجلد نسخ، لا كليهما.</translation>
    </message>
    <message>
        <source>Not a store command.</source>
        <translation>ليس أمراً من أوامر مجلد النسخ.</translation>
    </message>
</context>
<context>
    <name>StoreCommands</name>
    <message>
        <source>The list does not exist: %1</source>
        <translation>القائمة غير موجودة: %1</translation>
    </message>
    <message>
        <source>The store folder does not exist: %1</source>
        <translation>مجلد النسخ غير موجود: %1</translation>
    </message>
    <message>
        <source>No copies of %1 are stored in %2</source>
        <translation>لا توجد نسخ مخزنة من %1 في %2</translation>
    </message>
    <message>
        <source>%1 found in %2 copies of %3</source>
        <translation>وُجد %1 في %2 نسخة في %3</translation>
    </message>
    <message>
        <source>The path names copy %1, and --copy another one.</source>
        <translation>المسار يسمي النسخة %1، والخيار --copy يسمي نسخة أخرى.</translation>
    </message>
    <message>
        <source>Copy %1 of %2 is not stored in %3</source>
        <translation>النسخة %1 من %2 غير مخزنة في %3</translation>
    </message>
    <message>
        <source>The folder to restore to does not exist: %1</source>
        <translation>مجلد الاستعادة غير موجود: %1</translation>
    </message>
    <message>
        <source>The folder this item came from is not known or no longer there; restore it with --to FOLDER.</source>
        <translation>المجلد الذي جاء منه هذا العنصر غير معروف أو لم يعد موجوداً؛ استعده باستخدام --to FOLDER.</translation>
    </message>
    <message>
        <source>Would replace: %1</source>
        <translation>سيُستبدل: %1</translation>
    </message>
    <message>
        <source>This path does not lie inside the item %1: %2</source>
        <translation>هذا المسار لا يقع داخل العنصر %1: %2</translation>
    </message>
    <message>
        <source>Nothing was restored in %1, since files there would be replaced (replaced: %2, added: %3). Run again with --yes to replace them; what is there is kept as a safety copy first.</source>
        <translation>لم تتم استعادة شيء في %1، لأن ملفات فيه كانت ستُستبدل (المستبدلة: %2، المضافة: %3). أعد التشغيل مع --yes لاستبدالها؛ ويُحفظ الموجود كنسخة أمان أولاً.</translation>
    </message>
</context>
<context>
    <name>StoreLayout</name>
    <message>
        <source>Invalid copy number</source>
        <translation>رقم نسخة غير صالح</translation>
    </message>
    <message>
        <source>Invalid location slot</source>
        <translation>خانة موقع غير صالحة</translation>
    </message>
</context>
<context>
    <name>TempCleaner</name>
    <message>
        <source>in use</source>
        <translation>قيد الاستخدام</translation>
    </message>
    <message>
        <source>shared by every user; left alone when Harbex runs as root</source>
        <translation>مشترك بين جميع المستخدمين؛ لا يُمَسّ عند تشغيل هاربكس بصلاحيات الجذر</translation>
    </message>
    <message>
        <source>does not exist</source>
        <translation>غير موجود</translation>
    </message>
    <message>
        <source>a socket, pipe or device; never deleted</source>
        <translation>مقبس أو أنبوب أو جهاز؛ لا يُحذف أبداً</translation>
    </message>
    <message>
        <source>on another file system</source>
        <translation>على نظام ملفات آخر</translation>
    </message>
    <message>
        <source>belongs to another user</source>
        <translation>يخص مستخدماً آخر</translation>
    </message>
    <message>
        <source>repeats a folder above it</source>
        <translation>يكرر مجلداً يعلوه</translation>
    </message>
</context>
<context>
    <name>TreeCompare</name>
    <message>
        <source>%1: cannot be read: %2</source>
        <translation>%1: تتعذر قراءته: %2</translation>
    </message>
    <message>
        <source>%1: the stored copy cannot be read: %2</source>
        <translation>%1: تتعذر قراءة النسخة المخزنة: %2</translation>
    </message>
    <message>
        <source>%1: the stored copy holds another kind of entry in its place</source>
        <translation>%1: تحمل النسخة المخزنة في مكانه مدخلاً من نوع آخر</translation>
    </message>
    <message>
        <source>%1: the link points elsewhere than its stored copy</source>
        <translation>%1: يشير الرابط إلى غير ما تشير إليه نسخته المخزنة</translation>
    </message>
    <message>
        <source>%1: the size differs (%2 bytes, %3 bytes in the store)</source>
        <translation>%1: الحجم مختلف (%2 بايت، و%3 بايت في المخزن)</translation>
    </message>
    <message>
        <source>%1: the date differs (%2, %3 in the store)</source>
        <translation>%1: التاريخ مختلف (%2، و%3 في المخزن)</translation>
    </message>
    <message>
        <source>%1: the item is not there any more</source>
        <translation>%1: العنصر لم يعد موجوداً</translation>
    </message>
    <message>
        <source>%1: the store holds no copy of it (none whose comment file records its folder)</source>
        <translation>%1: لا يحمل المخزن نسخة منه (لا نسخة يسجّل ملف تعليقها مجلده)</translation>
    </message>
    <message>
        <source>%1: not in the stored copy</source>
        <translation>%1: غير موجود في النسخة المخزنة</translation>
    </message>
    <message>
        <source>%1: in the stored copy, no longer in the item</source>
        <translation>%1: موجود في النسخة المخزنة، ولم يعد في العنصر</translation>
    </message>
    <message>
        <source>%1: the contents differ from the stored copy (same size and date)</source>
        <translation>%1: المحتوى مختلف عن النسخة المخزنة (بالحجم والتاريخ نفسيهما)</translation>
    </message>
</context>
<context>
    <name>TreeCopy</name>
    <message>
        <source>Backing:</source>
        <translation>جارٍ النسخ:</translation>
    </message>
    <message>
        <source>Restoring: </source>
        <translation>جارٍ الاستعادة: </translation>
    </message>
    <message>
        <source>The file kept changing while it was copied</source>
        <translation>ظل الملف يتغير أثناء نسخه</translation>
    </message>
    <message>
        <source>Not a regular file (a pipe, socket or device)</source>
        <translation>ليس ملفاً عادياً (أنبوب أو مقبس أو جهاز)</translation>
    </message>
    <message>
        <source>	Failed: %1 - %2</source>
        <translation>	فشل: %1 - %2</translation>
    </message>
    <message>
        <source>	Skipped, the destination cannot keep symbolic links: %1</source>
        <translation>	تُخطّي، لا يستطيع مجلد النسخ حفظ الروابط الرمزية: %1</translation>
    </message>
    <message>
        <source>	Skipped, not a file or folder: %1</source>
        <translation>	تُخطّي، ليس ملفاً ولا مجلداً: %1</translation>
    </message>
    <message>
        <source>The copy has no usable name: %1</source>
        <translation>ليس للنسخة اسم صالح: %1</translation>
    </message>
</context>
<context>
    <name>VerifyCommand</name>
    <message>
        <source>harbex: %1 is no backup list (.hxl) to verify</source>
        <translation>harbex: ليس %1 قائمة نسخ (.hxl) يمكن التحقق منها</translation>
    </message>
</context>
<context>
    <name>VerifyRun</name>
    <message>
        <source>%1: not an item (it holds a control character)</source>
        <translation>%1: ليس عنصراً (فيه محرف تحكم)</translation>
    </message>
    <message>
        <source>Verifying</source>
        <translation>التحقق</translation>
    </message>
    <message>
        <source>%1: its copies cannot be told apart in the store: %2</source>
        <translation>%1: يتعذر تمييز نسخه في المخزن: %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>The destination %1 is not there: its copies cannot be verified.</source>
        <translation>الوجهة %1 غير موجودة: يتعذر التحقق من نسخها.</translation>
    </message>
    <message>
        <source>The list %1 cannot be read: %2</source>
        <translation>تتعذر قراءة القائمة %1: %2</translation>
    </message>
    <message>
        <source>The destination of the list is not an absolute path and is not used: %1</source>
        <translation>وجهة القائمة ليست مساراً مطلقاً ولن تُستخدم: %1</translation>
    </message>
    <message>
        <source>The verification was stopped before its end.</source>
        <translation>أُوقف التحقق قبل نهايته.</translation>
    </message>
    <message>
        <source>No differences: every item matches its stored copy, and the store is in order.</source>
        <translation>لا اختلافات: كل عنصر يطابق نسخته المخزنة، والمخزن سليم.</translation>
    </message>
    <message>
        <source>Differences found: %1.</source>
        <translation>عدد الاختلافات: %1.</translation>
    </message>
</context>
<context>
    <name>harbex::AboutBox</name>
    <message>
        <source>About Harbex</source>
        <translation>حول هاربكس</translation>
    </message>
    <message>
        <source>Harbex</source>
        <translation>هاربكس</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>رقم الإصدار:</translation>
    </message>
    <message>
        <source>Rebuild:</source>
        <translation>معرف التنقيح:</translation>
    </message>
    <message>
        <source>Do you keep important files on this computer
and forget to back them up?
Harbex keeps several backups of each of them
on this computer, lets you choose which one
to restore, and backs them up by itself
whenever you log on.</source>
        <translation>هل تحتفظ بملفات مهمة على حاسوبك وتنسى نسخها احتياطياً؟
يحتفظ هاربكس بعدة نسخ احتياطية منها على حاسوبك، ويتيح لك اختيار النسخة التي تستعيدها، وينسخها تلقائياً عند كل تسجيل دخول.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
</context>
<context>
    <name>harbex::BackupListModel</name>
    <message>
        <source>files in %1</source>
        <translation>ملفات في %1</translation>
    </message>
    <message>
        <source>Missing</source>
        <translation>مفقود</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>مجلد</translation>
    </message>
    <message>
        <source>Rule</source>
        <translation>قاعدة</translation>
    </message>
    <message>
        <source>%1 is not there now. It stays in the list and is backed up again once it is back.</source>
        <translation>%1 غير موجود الآن. يبقى في القائمة، ويُنسخ احتياطياً من جديد حين يعود.</translation>
    </message>
    <message>
        <source>At the last backup, entries left out by the list&apos;s exclusions: %1; cache folders left out: %2. The size counts only what is backed up.</source>
        <translation>في آخر نسخ احتياطي، المدخلات التي استثنتها استثناءات القائمة: %1؛ مجلدات الذاكرة المؤقتة المستثناة: %2. الحجم يعد ما يُنسخ فقط.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>الاسم</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>النوع</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>الحجم</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>التاريخ</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>الموقع</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>المسار</translation>
    </message>
    <message>
        <source>SP</source>
        <translation>الخانة</translation>
    </message>
</context>
<context>
    <name>harbex::ComparisonDialog</name>
    <message>
        <source>Check &amp;content of files whose size and date agree</source>
        <translation>فحص محتوى الملفات المتطابقة في الحجم والتاريخ</translation>
    </message>
    <message>
        <source>All changes</source>
        <translation>كل التغييرات</translation>
    </message>
    <message>
        <source>Added</source>
        <translation>مضاف</translation>
    </message>
    <message>
        <source>Removed</source>
        <translation>محذوف</translation>
    </message>
    <message>
        <source>Changed</source>
        <translation>متغيّر</translation>
    </message>
    <message>
        <source>Filter by name (* and ? match any text and one character)</source>
        <translation>تصفية بالاسم (* تطابق أي نص و? تطابق حرفاً واحداً)</translation>
    </message>
    <message>
        <source>Compare &amp;again</source>
        <translation>مقارنة من جديد</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>إيقاف</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
    <message>
        <source>Comparing...</source>
        <translation>جارٍ المقارنة...</translation>
    </message>
    <message>
        <source>The comparison was stopped before its end; compare again to see what differs.</source>
        <translation>أوقفت المقارنة قبل نهايتها؛ قارن من جديد لترى ما يختلف.</translation>
    </message>
    <message>
        <source>Nothing differs: %1 files are the same.</source>
        <translation>لا شيء يختلف: %1 من الملفات متطابقة.</translation>
    </message>
    <message>
        <source>Files added: %1, removed: %2, changed: %3, unchanged: %4.</source>
        <translation>الملفات المضافة: %1، المحذوفة: %2، المتغيّرة: %3، غير المتغيّرة: %4.</translation>
    </message>
    <message>
        <source>Folders added: %1, removed: %2.</source>
        <translation>المجلدات المضافة: %1، المحذوفة: %2.</translation>
    </message>
    <message>
        <source>Not everything could be read (%1 places), for instance: %2</source>
        <translation>تعذرت قراءة بعض المواضع (%1)، منها: %2</translation>
    </message>
</context>
<context>
    <name>harbex::ComparisonModel</name>
    <message>
        <source>Added</source>
        <translation>مضاف</translation>
    </message>
    <message>
        <source>Removed</source>
        <translation>محذوف</translation>
    </message>
    <message>
        <source>Changed</source>
        <translation>متغيّر</translation>
    </message>
    <message>
        <source>kind</source>
        <translation>النوع</translation>
    </message>
    <message>
        <source>size</source>
        <translation>الحجم</translation>
    </message>
    <message>
        <source>date</source>
        <translation>التاريخ</translation>
    </message>
    <message>
        <source>content</source>
        <translation>المحتوى</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>التغيير</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>المسار</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>الحجم</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>التاريخ</translation>
    </message>
    <message>
        <source>Why</source>
        <translation>السبب</translation>
    </message>
</context>
<context>
    <name>harbex::CopyTreeDialog</name>
    <message>
        <source>Copy %1 of %2</source>
        <translation>النسخة %1 من %2</translation>
    </message>
    <message>
        <source>What copy %1 of %2 holds, as it was stored. Select files and folders to restore them; the store itself is never changed.</source>
        <translation>محتوى النسخة %1 من %2 كما خُزّنت. حدد ملفات ومجلدات لاستعادتها؛ لا يتغير المخزن نفسه أبداً.</translation>
    </message>
    <message>
        <source>&amp;Restore to where they came from</source>
        <translation>استعادة إلى مواضعها الأصلية</translation>
    </message>
    <message>
        <source>Restore to a &amp;chosen folder...</source>
        <translation>استعادة إلى مجلد مختار...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
</context>
<context>
    <name>harbex::CopyTreeModel</name>
    <message>
        <source>Name</source>
        <translation>الاسم</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>الحجم</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>التاريخ</translation>
    </message>
</context>
<context>
    <name>harbex::CrontabDialog</name>
    <message>
        <source>Backups without a service manager</source>
        <translation>النسخ الاحتياطي دون مدير خدمات</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>نسخ السطر</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
</context>
<context>
    <name>harbex::DestinationStrip</name>
    <message>
        <source>The new copy is number 1 and there copies count is:</source>
        <translation>النسخة الأحدث هي رقم: 1 والأقدم:</translation>
    </message>
    <message>
        <source>Store the copies in:</source>
        <translation>تخزين النسخ الإخطياطية في:</translation>
    </message>
</context>
<context>
    <name>harbex::ExclusionsDialog</name>
    <message>
        <source>Exclusions</source>
        <translation>الاستثناءات</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
    <message>
        <source>What a pattern matches is left out of the list&apos;s folders and folder rules: it is not copied and not compared. A file listed by itself is always backed up. The patterns take the shapes of a %1 file: %2 leaves out a name anywhere, %3 a folder anywhere, %4 one folder, %5 all that the folders named cache hold, and %6 brings back what a pattern above it left out. Letter case counts.</source>
        <translation>ما يطابقه النمط يُستثنى من مجلدات القائمة وقواعد مجلداتها: لا يُنسخ ولا يُقارن. أما الملف المدرج في القائمة وحده فيُنسخ دائماً. تأخذ الأنماط أشكال ملف %1: النمط %2 يستثني اسماً في أي موضع، و%3 مجلداً في أي موضع، و%4 مجلداً بعينه، و%5 كل ما تحويه المجلدات المسماة cache، و%6 يعيد ما استثناه نمط فوقه. حالة الأحرف مهمة.</translation>
    </message>
    <message>
        <source>&amp;Pattern:</source>
        <translation>النمط:</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>إضافة</translation>
    </message>
    <message>
        <source>C&amp;hange</source>
        <translation>تعديل</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>إزالة</translation>
    </message>
    <message>
        <source>What it leaves out &amp;of:</source>
        <translation>ما يستثنيه من:</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>إيقاف</translation>
    </message>
    <message>
        <source>This pattern names nothing and is not used.</source>
        <translation>هذا النمط لا يسمي شيئاً ولا يُستخدم.</translation>
    </message>
    <message>
        <source>A pattern is one line without control characters.</source>
        <translation>النمط سطر واحد بلا محارف تحكم.</translation>
    </message>
    <message>
        <source>This pattern names nothing (a lone %1 or %2, or a %3 at its end).</source>
        <translation>هذا النمط لا يسمي شيئاً (%1 أو %2 وحده، أو %3 في آخره).</translation>
    </message>
    <message>
        <source>The list has this pattern already.</source>
        <translation>هذا النمط موجود في القائمة.</translation>
    </message>
    <message>
        <source>The list has no folder or folder rule: exclusions leave out entries only inside those.</source>
        <translation>لا تحوي القائمة مجلداً ولا قاعدة مجلد: الاستثناءات لا تستثني إلا ما بداخلها.</translation>
    </message>
    <message>
        <source>Type a pattern, or choose one of the list, to see what it leaves out.</source>
        <translation>اكتب نمطاً، أو اختر واحداً من القائمة، لترى ما يستثنيه.</translation>
    </message>
    <message>
        <source>Looking through %1…</source>
        <translation>جارٍ البحث في %1…</translation>
    </message>
    <message>
        <source>The preview was stopped.</source>
        <translation>أُوقفت المعاينة.</translation>
    </message>
    <message>
        <source>Entries of %1 this pattern brings back where a pattern above it left them out: %2 (of %3 looked at).</source>
        <translation>مدخلات %1 التي يعيدها هذا النمط حيث استثناها نمط فوقه: %2 (من %3 فُحصت).</translation>
    </message>
    <message>
        <source>Entries this pattern leaves out of %1: %2 (of %3 looked at).</source>
        <translation>المدخلات التي يستثنيها هذا النمط من %1: %2 (من %3 فُحصت).</translation>
    </message>
    <message>
        <source>The first %1 are shown.</source>
        <translation>تُعرض أول %1 منها.</translation>
    </message>
    <message>
        <source>Folders that could not be read: %1.</source>
        <translation>مجلدات تعذرت قراءتها: %1.</translation>
    </message>
    <message>
        <source>Leave out &amp;cache folders (a folder that holds a %1 or a %2 file), in every list</source>
        <translation>استثناء مجلدات الذاكرة المؤقتة (المجلد الذي يحوي ملف %1 أو %2)، في كل القوائم</translation>
    </message>
</context>
<context>
    <name>harbex::MainWindow</name>
    <message>
        <source>Harbex</source>
        <translation>هاربكس</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>جديد</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>فتح</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>حفظ</translation>
    </message>
    <message>
        <source>Save &amp;As</source>
        <translation>حفظ باسم</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>إغلاق</translation>
    </message>
    <message>
        <source>A&amp;uto Backup Files</source>
        <translation>مهمة النسخ الدوري</translation>
    </message>
    <message>
        <source>&amp;Backup now</source>
        <translation>النسخ الآن</translation>
    </message>
    <message>
        <source>Add &amp;File</source>
        <translation>إضافة ملف</translation>
    </message>
    <message>
        <source>Add &amp;may files</source>
        <translation>إضافة ملفات</translation>
    </message>
    <message>
        <source>Add f&amp;older</source>
        <translation>إضافة مجلد</translation>
    </message>
    <message>
        <source>&amp;Delelte file from list</source>
        <translation>حذف</translation>
    </message>
    <message>
        <source>&amp;Clear all list</source>
        <translation>حذف الكل</translation>
    </message>
    <message>
        <source>&amp;Open selected file</source>
        <translation>فتح الملف المحدد</translation>
    </message>
    <message>
        <source>&amp;Large Icons</source>
        <translation>رموز كبيرة</translation>
    </message>
    <message>
        <source>&amp;Small Icons</source>
        <translation>رموز صغيرة</translation>
    </message>
    <message>
        <source>L&amp;ist</source>
        <translation>قائمة</translation>
    </message>
    <message>
        <source>&amp;Details</source>
        <translation>تفاصيل</translation>
    </message>
    <message>
        <source>Alignment &amp;none</source>
        <translation>بدون محاذاة</translation>
    </message>
    <message>
        <source>Alignment L&amp;eft</source>
        <translation>محاذاة إلى يسار</translation>
    </message>
    <message>
        <source>Alignment &amp;Top</source>
        <translation>محاذاة إلى أعلى</translation>
    </message>
    <message>
        <source>&amp;Activate Auto Backup</source>
        <translation>تفعيل النسخ الدوري</translation>
    </message>
    <message>
        <source>&amp;Delete all temp files</source>
        <translation>حذف الملفات المؤقتة</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>نبذة حول البرنامج</translation>
    </message>
    <message>
        <source>&amp;Change the Language and CLOSE</source>
        <translation>تغيير اللغة والإغلاق</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>ملف</translation>
    </message>
    <message>
        <source>File &amp;To Backup</source>
        <translation>قائمة النسخ</translation>
    </message>
    <message>
        <source>&amp;Restore List</source>
        <translation>قائمة الاستعادة</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>عرض</translation>
    </message>
    <message>
        <source>T&amp;ools</source>
        <translation>أدوات</translation>
    </message>
    <message>
        <source>&amp;Computer Maintenance</source>
        <translation>صينانة الكمبيوتر</translation>
    </message>
    <message>
        <source>A&amp;rabic</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>شريط الأدوات</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <comment>command</comment>
        <translation>تعليمات مساعدة</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <comment>menu</comment>
        <translation>تعليمات</translation>
    </message>
    <message>
        <source>E&amp;xclusions…</source>
        <translation>الاستثناءات…</translation>
    </message>
    <message>
        <source>Back &amp;up</source>
        <translation>موعد النسخ الاحتياطي</translation>
    </message>
    <message>
        <source>&amp;Off</source>
        <translation>متوقف</translation>
    </message>
    <message>
        <source>At &amp;logon</source>
        <translation>عند تسجيل الدخول</translation>
    </message>
    <message>
        <source>Every &amp;hour</source>
        <translation>كل ساعة</translation>
    </message>
    <message>
        <source>Every &amp;day</source>
        <translation>كل يوم</translation>
    </message>
    <message>
        <source>Every &amp;week</source>
        <translation>كل أسبوع</translation>
    </message>
    <message>
        <source>Back up when the destination &amp;appears</source>
        <translation>النسخ عند ظهور الوجهة</translation>
    </message>
    <message>
        <source>&amp;Verify backups…</source>
        <translation>التحقق من النسخ الاحتياطية…</translation>
    </message>
    <message>
        <source>How this run ended cannot be recorded in %1: %2</source>
        <translation>تعذر تسجيل نتيجة هذا التشغيل في %1: %2</translation>
    </message>
    <message>
        <source>New file</source>
        <translation>ملف جديد</translation>
    </message>
    <message>
        <source>Open an existing file</source>
        <translation>فتح ملف موجود</translation>
    </message>
    <message>
        <source>Save the current file</source>
        <translation>حفظ الملف الحالي</translation>
    </message>
    <message>
        <source>Save the current file under a new name</source>
        <translation>حفظ الملف الحالي باسم جديد</translation>
    </message>
    <message>
        <source>Close the program</source>
        <translation>إغلاق البرنامج</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>نسخ احطياطي</translation>
    </message>
    <message>
        <source>Add a file</source>
        <translation>إضافة ملف</translation>
    </message>
    <message>
        <source>Add all the files in a chosen place</source>
        <translation>إضافة جميع الملفات الموجودة في موقع معين</translation>
    </message>
    <message>
        <source>Add a folder</source>
        <translation>إضافة مجلد</translation>
    </message>
    <message>
        <source>Harbex is still at work. Do you want to stop it and close Harbex?</source>
        <translation>لا يزال هاربكس يعمل. هل تريد إيقافه وإغلاق هاربكس؟</translation>
    </message>
    <message>
        <source>back up %1</source>
        <translation>النسخ الاحتياطي لـ %1</translation>
    </message>
    <message>
        <source>Do you want to remove every item from the backup list? The copies in the store are kept.</source>
        <translation>هل تريد حذف جميع العناصر من قائمة النسخ؟ تبقى النسخ المحفوظة في المخزن كما هي.</translation>
    </message>
    <message>
        <source>delete the temporary files</source>
        <translation>حذف الملفات المؤقتة</translation>
    </message>
    <message>
        <source>The help document %1 cannot be found.</source>
        <translation>تعذّر العثور على ملف التعليمات %1.</translation>
    </message>
    <message>
        <source>The report of this run cannot be kept in %1: %2</source>
        <translation>لا يمكن حفظ تقرير هذا التشغيل في %1: %2</translation>
    </message>
    <message>
        <source>Harbex %1, started %2 from the window: %3</source>
        <translation>هاربكس %1، بدأ في %2 من النافذة: %3</translation>
    </message>
    <message>
        <source>Ended with exit status %1</source>
        <translation>انتهى برمز الخروج %1</translation>
    </message>
    <message>
        <source>Open the run log</source>
        <translation>فتح سجل التشغيل</translation>
    </message>
    <message>
        <source>Done</source>
        <comment>the last run went through</comment>
        <translation>تم</translation>
    </message>
    <message>
        <source>Last run: %1, %2</source>
        <translation>آخر تشغيل: %1، %2</translation>
    </message>
    <message>
        <source>Restored %1.</source>
        <translation>تمت استعادة %1.</translation>
    </message>
    <message>
        <source>Restored %1; what was there before is kept in the store as %2.</source>
        <translation>تمت استعادة %1؛ وحُفظ ما كان موجوداً قبلها في المخزن باسم %2.</translation>
    </message>
    <message>
        <source>The restore of %1 did not go through; the report says what failed.</source>
        <translation>لم تكتمل استعادة %1؛ يبيّن التقرير ما تعذّر.</translation>
    </message>
    <message>
        <source>The restore was stopped before its end.</source>
        <translation>أُوقفت الاستعادة قبل انتهائها.</translation>
    </message>
    <message>
        <source>No run has been logged yet: %1 is not there.</source>
        <translation>لم يُسجَّل أي تشغيل بعد: %1 غير موجود.</translation>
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
    <message>
        <source>%1 s</source>
        <translation>%1 ثانية</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 دقيقة</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 ساعة و%2 دقيقة</translation>
    </message>
    <message>
        <source>%1 of %2 files, %3 of %4</source>
        <translation>الملفات: %1 من %2، الحجم: %3 من %4</translation>
    </message>
    <message>
        <source>%1, about %2 left</source>
        <translation>%1، الوقت المتبقي نحو %2</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>تم</translation>
    </message>
</context>
<context>
    <name>harbex::RestorePane</name>
    <message>
        <source>&amp;Restore to orginal location</source>
        <translation>استعادة إلى الموقع الأصلي</translation>
    </message>
    <message>
        <source>Restore to &amp;selected location</source>
        <translation>استعادة إلى موقع مختار</translation>
    </message>
    <message>
        <source>&amp;Open selected file</source>
        <translation>فتح الملف المحدد</translation>
    </message>
    <message>
        <source>&amp;Delete selected backup</source>
        <translation>حذف نسخة احتياطية</translation>
    </message>
    <message>
        <source>Delete &amp;all backup for selected file</source>
        <translation>حذف النسخ الاحتياطية لملف محدد</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>استعادة</translation>
    </message>
    <message>
        <source>Restore to a chosen place</source>
        <translation>استعادة إلى موقع محدد</translation>
    </message>
    <message>
        <source>Open &amp;copy</source>
        <translation>فتح النسخة</translation>
    </message>
    <message>
        <source>Compare with &amp;present</source>
        <translation>مقارنة بالحالي</translation>
    </message>
    <message>
        <source>Compare cop&amp;ies</source>
        <translation>مقارنة النسخ</translation>
    </message>
    <message>
        <source>Search every copy by name (* and ? match any text and one character)</source>
        <translation>البحث في كل النسخ بالاسم (* تطابق أي نص و? تطابق حرفاً واحداً)</translation>
    </message>
    <message>
        <source>Back to the &amp;lists</source>
        <translation>العودة إلى القوائم</translation>
    </message>
    <message>
        <source>&amp;Restore to where it came from</source>
        <translation>استعادة إلى موضعه الأصلي</translation>
    </message>
    <message>
        <source>Restore to a &amp;chosen folder...</source>
        <translation>استعادة إلى مجلد مختار...</translation>
    </message>
    <message>
        <source>&amp;Open its copy</source>
        <translation>فتح نسخته</translation>
    </message>
    <message>
        <source>&amp;Show its copy in the lists</source>
        <translation>إظهار نسخته في القوائم</translation>
    </message>
    <message>
        <source>Restore to a folder</source>
        <translation>استعادة إلى مجلد</translation>
    </message>
    <message>
        <source>The folder this item came from is not known, so the copy cannot be compared with the item as it is now.</source>
        <translation>المجلد الذي جاء منه هذا العنصر غير معروف، فلا يمكن مقارنة النسخة بالعنصر كما هو الآن.</translation>
    </message>
    <message>
        <source>Compare with present</source>
        <translation>مقارنة بالحالي</translation>
    </message>
    <message>
        <source>What differs between copy %1 and %2 as it is now: added is what is there now and not in the copy, removed what the copy holds and is gone.</source>
        <translation>ما يختلف بين النسخة %1 و%2 كما هو الآن: المضاف موجود الآن وليس في النسخة، والمحذوف في النسخة ولم يعد موجوداً.</translation>
    </message>
    <message>
        <source>Select two copies of the item to compare them.</source>
        <translation>حدد نسختين من العنصر لمقارنتهما.</translation>
    </message>
    <message>
        <source>Compare copies</source>
        <translation>مقارنة النسخ</translation>
    </message>
    <message>
        <source>What differs between the older copy %1 and the newer copy %2: added is what only the newer one holds, removed what only the older one holds.</source>
        <translation>ما يختلف بين النسخة الأقدم %1 والنسخة الأحدث %2: المضاف ما في الأحدث وحدها، والمحذوف ما في الأقدم وحدها.</translation>
    </message>
    <message>
        <source>Searching every copy for %1...</source>
        <translation>جارٍ البحث في كل النسخ عن %1...</translation>
    </message>
    <message>
        <source>Found %1 entries in %2 copies.</source>
        <translation>وُجد %1 من العناصر في %2 من النسخ.</translation>
    </message>
    <message>
        <source>The store could not be read, so nothing was searched.</source>
        <translation>تعذرت قراءة المخزن، فلم يتم البحث في شيء.</translation>
    </message>
    <message>
        <source>Folders that could not be read: %1.</source>
        <translation>المجلدات التي تعذرت قراءتها: %1.</translation>
    </message>
    <message>
        <source>The search was stopped; %1 entries were found until then.</source>
        <translation>أوقف البحث؛ وُجد %1 من العناصر حتى ذلك الحين.</translation>
    </message>
</context>
<context>
    <name>harbex::SearchHitsModel</name>
    <message>
        <source>Item</source>
        <translation>العنصر</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>النسخة</translation>
    </message>
    <message>
        <source>Path in the copy</source>
        <translation>المسار في النسخة</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>الحجم</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>التاريخ</translation>
    </message>
</context>
<context>
    <name>harbex::StoredCopiesModel</name>
    <message>
        <source>No</source>
        <translation>رقم</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>الحجم</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>التاريخ</translation>
    </message>
    <message>
        <source>BackupName</source>
        <translation>اسم النسخة</translation>
    </message>
    <message>
        <source>Copied</source>
        <translation>نُسخ</translation>
    </message>
</context>
<context>
    <name>harbex::StoredItemsModel</name>
    <message>
        <source>Name</source>
        <translation>الاسم</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>النوع</translation>
    </message>
    <message>
        <source>Orginal Location</source>
        <translation>الموقع الأصلي</translation>
    </message>
    <message>
        <source>SP</source>
        <translation>الخانة</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>مجلد</translation>
    </message>
</context>
<context>
    <name>harbex::TrayIcon</name>
    <message>
        <source>Maximize</source>
        <translation>تكبير</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>خروج</translation>
    </message>
    <message>
        <source>Please Wait Harbex In Use</source>
        <translation>الرجاء الانتظار بينما تتم عملية النسخ الاحنياطي</translation>
    </message>
</context>
<context>
    <name>harbex::VerifyDialog</name>
    <message>
        <source>Verify backups</source>
        <translation>التحقق من النسخ الاحتياطية</translation>
    </message>
    <message>
        <source>Harbex compares copy 1 of every item of the list %1 with the item as it is now, file by file, and checks that the store holds nothing that does not belong. Nothing is changed.</source>
        <translation>يقارن هاربكس النسخة 1 من كل عنصر في القائمة %1 بالعنصر كما هو الآن، ملفاً ملفاً، ويتأكد أن المخزن لا يحوي ما لا ينتمي إليه. لا يُغيَّر شيء.</translation>
    </message>
    <message>
        <source>&amp;Quick: compare sizes and dates only, without reading the files</source>
        <translation>سريع: مقارنة الأحجام والتواريخ فقط، دون قراءة الملفات</translation>
    </message>
    <message>
        <source>&amp;Verify</source>
        <translation>تحقق</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
    <message>
        <source>The verification was stopped before its end.</source>
        <translation>أُوقف التحقق قبل نهايته.</translation>
    </message>
    <message>
        <source>No differences: every item matches its stored copy, and the store is in order (items compared: %1, files read: %2).</source>
        <translation>لا فروق: كل عنصر يطابق نسخته المخزنة، والمخزن سليم (عناصر قورنت: %1، ملفات قُرئت: %2).</translation>
    </message>
    <message>
        <source>The backups of this list could not be verified: the busy dialog&apos;s report says why.</source>
        <translation>تعذر التحقق من النسخ الاحتياطية لهذه القائمة: تقرير نافذة الانشغال يبين السبب.</translation>
    </message>
    <message>
        <source>Differences found: %1. The store does not hold what the list names as it is now:</source>
        <translation>وُجدت فروق: %1. لا يحوي المخزن ما تسميه القائمة كما هو الآن:</translation>
    </message>
</context>
</TS>
