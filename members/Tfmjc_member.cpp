/*
 * The member record window, built on RecordWindow over the table Member. The constructor builds
 * three tabs of editors bound to Member's fields and registers the checks the save runs: a key,
 * required texts and a discount range. The overrides hook into RecordWindow: a new row gets
 * default values, checkRow tests the two date texts, and writeAlongsideRow copies the name into
 * Consume and CardSailer. mayDelete blocks members who appear in card sales, and showRow and
 * choosePicture keep the photo box in step with the path field.
 */
#include "Tfmjc_member.h"

#include "MemberPassword.h"
#include "PictureBox.h"
#include "app/AppContext.h"
#include "db/Database.h"
#include "text/Gbk.h"
#include "ui/recordwindow/FieldEditors.h"
#include "ui/recordwindow/ShiftedPasswordEdit.h"

#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace kirn::members {
namespace {

// Width of the picture path in GBK bytes; the path box's validator and choosePicture both use this
// limit.
constexpr int PicturePathBytes = 50;
// Remark width in GBK bytes, enforced on the memo by limitMemo.
constexpr int RemarkBytes = 255;
// Shown beside both date boxes and quoted in the messages for a badly written date.
const QString DateHint = QStringLiteral("[2000-12-12]");

// The page is added as the next tab, so the pages are widget(0), widget(1) and widget(2) in the
// order this is called; addLine relies on those indexes.
QFormLayout *pageForm(QTabWidget *pages, const QString &objectName, const QString &title)
{
    auto *page = new QWidget(pages);
    page->setObjectName(objectName);
    auto *form = new QFormLayout(page);
    pages->addTab(page, title);
    return form;
}

// The editor takes the spare width, and the trailer keeps its natural size at the right.
QWidget *withTrailer(QWidget *editor, QWidget *trailer)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(editor, 1);
    row->addWidget(trailer);
    return box;
}

// Only the characters of `pattern` ("[0-9.]" and the like), at most `length` of them.
void acceptOnly(QLineEdit *edit, const QString &characters, int length)
{
    // setValidator replaces any earlier validator; for example "[0-9.]" with 6 gives
    // "[0-9.]{0,6}", which accepts "100080" and refuses "10008a" or a seventh character.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("%1{0,%2}").arg(characters).arg(length)), edit));
}

// A text of the fixed date form "YYYY-MM-DD" naming a real day.
bool isDateText(const QString &text)
{
    // Both the length and a real calendar day are needed, so "2000-02-30" is refused.
    return text.size() == 10 && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

// Keeps a memo within its column's width in GBK bytes.
void limitMemo(QPlainTextEdit *memo, int maxBytes)
{
    // setPlainText fires textChanged again, but the truncated text passes the test and returns at
    // once; the cursor is moved to the end because replacing the text moves it to the start.
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, maxBytes] {
        const QString text = memo->toPlainText();
        if (gbk::byteLength(text) <= maxBytes)
            return;
        memo->setPlainText(gbk::truncateToBytes(text, maxBytes));
        memo->moveCursor(QTextCursor::End);
    });
}

} // namespace

Tfmjc_member::Tfmjc_member(AppContext &context, QWidget *parent)
    : RecordWindow(context, QStringLiteral("Member"), QStringLiteral("会员管理－会员增加"), parent)
    , m_pages(new QTabWidget(this))
    , m_level(new LookupComboBox)
    , m_password(new ShiftedPasswordEdit)
    , m_memo(new QPlainTextEdit)
    , m_picture(new PictureBox)
{
    resize(800, 430);
    setPanelTitle(QStringLiteral("会员管理－会员申请单"));
    setOpenFailureMessage(QStringLiteral("数据库打开出错！"));
    setGridColumns({
        GridColumn(QStringLiteral("MemberID"), QStringLiteral("基本信息|编号")),
        GridColumn(QStringLiteral("MemberName"), QStringLiteral("基本信息|姓名")),
        GridColumn(QStringLiteral("MemberSex"), QStringLiteral("基本信息|性别")),
        GridColumn(QStringLiteral("MemberBrithday"), QStringLiteral("基本信息|生日")),
        GridColumn(QStringLiteral("MemberGardenID"), QStringLiteral("基本信息|会员等级"))
            .withLookup([level = m_level](const QVariant &code) {
                // The name comes from the level combo's loaded choices; a code with no name, or an
                // unknown code, shows as the code itself.
                const QString name = level->textOf(code);
                return name.isEmpty() ? code.toString() : name;
            }),
        GridColumn(QStringLiteral("MemberCardType"), QStringLiteral("基本信息|卡类型")),
        GridColumn(QStringLiteral("MemberPhono"), QStringLiteral("联系信息|电话")),
        GridColumn(QStringLiteral("MemberPost"), QStringLiteral("联系信息|邮编")),
        GridColumn(QStringLiteral("MemberAddress"), QStringLiteral("联系信息|地址")),
        GridColumn(QStringLiteral("MemberFristTime"), QStringLiteral("其他信息|登记日期")),
        GridColumn(QStringLiteral("MemberDiscount"), QStringLiteral("联系信息|折扣")).withFormat(QStringLiteral("##%")),
        GridColumn(QStringLiteral("MemberconGoodsdis"), QStringLiteral("联系信息|产品折扣")).withFormat(QStringLiteral("##%")),
        GridColumn(QStringLiteral("MemberPicture"), QStringLiteral("联系信息|照片")),
    });

    m_pages->setObjectName(QStringLiteral("pg1"));

    // 基本信息
    QFormLayout *basic = pageForm(m_pages, QStringLiteral("TabSheet1"), QStringLiteral("基本信息"));
    // Each addLine call passes the page that the form above belongs to; here 6 is the GBK byte
    // width.
    m_number = addLine(m_pages->widget(0), QStringLiteral("DBEdtID"), QStringLiteral("MemberID"), 6);
    basic->addRow(QStringLiteral("编号："), m_number);
    m_name = addLine(m_pages->widget(0), QStringLiteral("DBEdtname"), QStringLiteral("MemberName"), 10);
    basic->addRow(QStringLiteral("姓名："), m_name);
    auto *sex = new LookupComboBox;
    sex->setObjectName(QStringLiteral("dbedtsex"));
    // Each choice stores the same text it shows.
    sex->setChoices({{QStringLiteral("男"), QStringLiteral("男")}, {QStringLiteral("女"), QStringLiteral("女")}});
    bindEditor(sex, QStringLiteral("MemberSex"));
    basic->addRow(QStringLiteral("性别："), sex);
    m_birthday = addLine(m_pages->widget(0), QStringLiteral("dbedtbirthday"), QStringLiteral("MemberBrithday"), 10);
    basic->addRow(QStringLiteral("生日："), withTrailer(m_birthday, new QLabel(DateHint)));
    m_level->setObjectName(QStringLiteral("dbedtmembergarden"));
    bindEditor(m_level, QStringLiteral("MemberGardenID"));
    basic->addRow(QStringLiteral("会员等级："), m_level);
    m_password->setObjectName(QStringLiteral("DBEdtpw"));
    // The password box is set up by the password helpers; a character they cannot encode raises
    // unencodable, which is refused below.
    password::prepareEdit(*m_password);
    bindEditor(m_password, QStringLiteral("MemberPassword"));
    auto *passwordHint = new QLabel(password::initialHint());
    passwordHint->setObjectName(QStringLiteral("lbpwhint"));
    basic->addRow(QStringLiteral("密码："), withTrailer(m_password, passwordHint));
    connect(m_password, &ShiftedPasswordEdit::unencodable, this, [this] {
        refuse(QStringLiteral("密码中含有无法保存的字符，请换用字母、数字或常用汉字!"), m_password);
    });

    // 联系信息
    QFormLayout *contact = pageForm(m_pages, QStringLiteral("TabSheet2"), QStringLiteral("联系信息"));
    QLineEdit *post = addLine(m_pages->widget(1), QStringLiteral("DBEdtpost"), QStringLiteral("MemberPost"), 6);
    // This replaces the GBK width validator set by addLine, so here the pattern alone caps the
    // length at 6 characters.
    acceptOnly(post, QStringLiteral("[0-9.]"), 6);
    contact->addRow(QStringLiteral("邮编："), post);
    QLineEdit *phone = addLine(m_pages->widget(1), QStringLiteral("DBEdtphono"), QStringLiteral("MemberPhono"), 13);
    // Phone numbers may also contain a hyphen, up to 13 characters.
    acceptOnly(phone, QStringLiteral("[0-9.\\-]"), 13);
    contact->addRow(QStringLiteral("电话："), phone);
    contact->addRow(QStringLiteral("地址："),
                    addLine(m_pages->widget(1), QStringLiteral("DBEdtaddress"), QStringLiteral("MemberAddress"), 40));
    QLineEdit *mobile = addLine(m_pages->widget(1), QStringLiteral("dbedtmobiler"), QStringLiteral("MemberMemo1"), 30);
    acceptOnly(mobile, QStringLiteral("[0-9.]"), 30);
    contact->addRow(QStringLiteral("手机："), mobile);

    // 其他信息
    QFormLayout *other = pageForm(m_pages, QStringLiteral("TabSheet3"), QStringLiteral("其他信息"));
    m_registered = addLine(m_pages->widget(2), QStringLiteral("dbedtfirstdate"), QStringLiteral("MemberFristTime"), 10);
    other->addRow(QStringLiteral("登记日期："), withTrailer(m_registered, new QLabel(DateHint)));
    m_picturePath = addLine(m_pages->widget(2), QStringLiteral("dbedtpicture"), QStringLiteral("MemberPicture"),
                            PicturePathBytes);
    other->addRow(QStringLiteral("照    片："), m_picturePath);
    // Leaving the box also happens while the window is being destroyed: the slot touches only
    // the two boxes, and dies with the picture box.
    connect(m_picturePath, &QLineEdit::editingFinished, m_picture,
            [picture = m_picture, path = m_picturePath] { picture->showPicture(path->text()); });
    // Any goods discount outside the discount range is refused when the row is checked.
    auto *goodsDiscount = new DiscountEdit(m_pages->widget(2));
    goodsDiscount->setObjectName(QStringLiteral("dbedtgoodsdis"));
    bindEditor(goodsDiscount, QStringLiteral("MemberconGoodsdis"));
    requireRange(QStringLiteral("MemberconGoodsdis"), discount::Lowest, discount::Highest, discount::outOfRangeMessage(),
                 goodsDiscount);
    other->addRow(QStringLiteral("产品折扣："), withTrailer(goodsDiscount, new QLabel(QStringLiteral("%"))));
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setToolTip(QStringLiteral("单击查找"));
    auto *pictureCaption = new QLabel(QStringLiteral("照片（单击查找）"));
    other->addRow(pictureCaption, m_picture);
    connect(m_picture, &PictureBox::clicked, this, &Tfmjc_member::choosePicture);
    m_memo->setObjectName(QStringLiteral("DBMemo1"));
    // Tab leaves the memo instead of typing a tab character into it.
    m_memo->setTabChangesFocus(true);
    limitMemo(m_memo, RemarkBytes);
    bindEditor(m_memo, QStringLiteral("MBMEMO"), false);
    other->addRow(QStringLiteral("备    注："), m_memo);

    addPanelWidget(m_pages);

    // Checked in this order: number, password, name.
    setKeyEdit(m_number, QStringLiteral("会员编号不能为空!"), m_name);
    requireText(QStringLiteral("MemberPassword"), QStringLiteral("密码不能为空"), m_password);
    requireText(QStringLiteral("MemberName"), QStringLiteral("会员姓名不能为空!"), m_name);
    setFind(QStringLiteral("请输入会员卡号:"), QStringLiteral("MemberID"));
    setPrintMarginsMm(2);

    // The Add button is not offered; F4 still adds a member.
    if (auto *bar = findChild<QToolBar *>(QStringLiteral("ToolBar1")))
        bar->removeAction(action(Action::Add));
}

// Creates a line edit on the given page, caps its text at maxBytes GBK bytes and binds it to the
// field.
QLineEdit *Tfmjc_member::addLine(QWidget *page, const QString &objectName, const QString &field, int maxBytes)
{
    auto *edit = new QLineEdit(page);
    edit->setObjectName(objectName);
    edit->setValidator(new GbkWidthValidator(maxBytes, edit));
    bindEditor(edit, field);
    return edit;
}

// Defaults for a new member: the initial stored password, today as the registration date, and 100
// as the goods discount, shown with the % label.
void Tfmjc_member::fillNewRow()
{
    setFieldValue(QStringLiteral("MemberPassword"), password::initialStored());
    setFieldValue(QStringLiteral("MemberFristTime"), context().clock().todayText());
    setFieldValue(QStringLiteral("MemberconGoodsdis"), 100.0);
}

// An empty date is accepted; any other text must be exactly YYYY-MM-DD, and the first bad date
// stops the check with focus on its box.
bool Tfmjc_member::checkRow()
{
    const QString birthday = fieldValue(QStringLiteral("MemberBrithday")).toString().trimmed();
    if (!birthday.isEmpty() && !isDateText(birthday)) {
        refuse(QStringLiteral("生日格式不对，请按") + DateHint + QStringLiteral("的格式输入!"), m_birthday);
        return false;
    }
    const QString registered = fieldValue(QStringLiteral("MemberFristTime")).toString().trimmed();
    if (!registered.isEmpty() && !isDateText(registered)) {
        refuse(QStringLiteral("登记日期格式不对，请按") + DateHint + QStringLiteral("的格式输入!"), m_registered);
        return false;
    }
    return true;
}

// The member's bills and card sale carry the member's name.
bool Tfmjc_member::writeAlongsideRow(QString *error)
{
    // A member without a card number has no bills or card sale, so nothing is written.
    const QString card = fieldValue(QStringLiteral("MemberCardID")).toString().trimmed();
    if (card.isEmpty())
        return true;
    const QString name = fieldValue(QStringLiteral("MemberName")).toString();
    // One query object runs both updates; when either fails, its last error is handed back.
    QSqlQuery q(context().database());
    // Every bill of the member: those opened for his card, whatever paid them, and those his card paid.
    if (!db::execBound(q, QStringLiteral("UPDATE Consume SET ConsumeName = ? WHERE MemberCardNo = ? OR CardID = ?"),
                       {name, card, card})
        || !db::execBound(q, QStringLiteral("UPDATE CardSailer SET MemberName = ? WHERE CardID = ?"), {name, card})) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

// A member who bought a card stays: his card sale still names him.
bool Tfmjc_member::mayDelete()
{
    // The CardID <> '' test stops an empty card number from matching card sales that also have an
    // empty card; matching by name still applies in that case.
    const QString card = fieldValue(QStringLiteral("MemberCardID")).toString().trimmed();
    const QString name = fieldValue(QStringLiteral("MemberName")).toString();
    QSqlQuery q(context().database());
    if (!db::execBound(q, QStringLiteral("SELECT 1 FROM CardSailer WHERE (CardID = ? AND CardID <> '') OR MemberName = ? LIMIT 1"),
                       {card, name})) {
        context().prompter().error(QStringLiteral("数据库查询出错！\n") + q.lastError().text());
        return false;
    }
    // Any matching card sale blocks the delete.
    if (q.next()) {
        context().prompter().warn(QStringLiteral("此会员已经有买卡消费记录不能被删除"));
        return false;
    }
    return true;
}

void Tfmjc_member::showRow(int row)
{
    // With no current row, the memo is cleared and the photo box emptied.
    if (row < 0)
        m_memo->clear();
    m_picture->showPicture(row < 0 ? QString() : fieldValue(QStringLiteral("MemberPicture")).toString());
}

void Tfmjc_member::reloadLookups()
{
    m_level->load(context().database(),
                  QStringLiteral("SELECT MemberGardenID, MemberGardenName FROM MemberGarden ORDER BY MemberGardenID"));
    // Repainting makes the grid's level lookup run again with the newly loaded names.
    grid()->viewport()->update(); // the level names in the grid
}

void Tfmjc_member::choosePicture()
{
    // In browse mode a click on the photo does nothing, so the path can only change while editing.
    if (mode() == Mode::Browse)
        return;
    const std::optional<QString> path = context().desktop().chooseOpenFile(
        this, QStringLiteral("选择会员照片"),
        QStringLiteral("图片文件 (*.bmp *.jpg *.jpeg *.png *.gif);;所有文件 (*)"));
    if (!path)
        return;
    // A path longer than the column is refused and the path box keeps its old text.
    if (gbk::byteLength(*path) > PicturePathBytes) {
        refuse(QStringLiteral("照片文件的路径太长（不能超过50个字符），请把照片放到路径较短的文件夹中!"), m_picturePath);
        return;
    }
    // setText does not emit editingFinished, so the picture is shown here directly.
    m_picturePath->setText(*path);
    m_picture->showPicture(*path);
}

void Tfmjc_member::print()
{
    // The header and the print date are set anew on each print, then the base class prints.
    setPrintHeader({QStringLiteral("会员信息")});
    setPrintLinesBeforeGrid({QStringLiteral("打印日期") + context().clock().todayText()});
    RecordWindow::print();
}

} // namespace kirn::members
