/*
 * Reads and changes any widget through one set of free functions: text, tool tips, backgrounds,
 * selection, values, ranges and children. Each call picks its action by widget type, trying a
 * toolkit CControlUI first and then the Qt classes. For a null or unsuited widget it does nothing
 * or returns 0, -1 or an empty value. State that the Qt classes have no place for is kept in
 * dynamic properties on the widget itself (resource keys, group names, edit ranges, raw
 * attributes), so RefreshResourceTexts can re-apply texts from CResourceManager later.
 * Notifications go to the nearest CWindowUI ancestor through the sender's object thread.
 */
#include "app/toolkit/ControlOps.h"

#include "app/toolkit/ImageDesc.h"
#include "app/toolkit/Notify.h"
#include "app/toolkit/NotifyWiring.h"
#include "app/toolkit/ResourceManager.h"
#include "app/toolkit/WindowUI.h"
#include "threads/ObjectThread.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QThread>
#include <QValidator>

#include <algorithm>
#include <atomic>
#include <limits>

namespace ravo::ui {

namespace {

// Dynamic properties the toolkit keeps on widgets.
constexpr const char* kTextKey = "ravo_textkey";
constexpr const char* kTipKey = "ravo_tipkey";
constexpr const char* kUserData = "ravo_userdata";
constexpr const char* kTag = "ravo_tag";
constexpr const char* kBkColor = "ravo_bkcolor";
constexpr const char* kBkImage = "ravo_bkimage";
constexpr const char* kBaseStyle = "ravo_basestyle";
// A per-widget number that serves as the selector of the widget's generated style rule.
constexpr const char* kStyleId = "ravo_sid";
constexpr const char* kGroup = "ravo_group";
constexpr const char* kAttributes = "ravo_attrs";
constexpr const char* kNumberOnly = "ravo_numberonly";
constexpr const char* kEditMin = "ravo_editmin";
constexpr const char* kEditMax = "ravo_editmax";
// The selection "itemselect" reports as previous (kept by NotifyWiring as well).
constexpr const char* kPreviousIndex = "ravo_previndex";
// Item data role that holds the resource key of a combo or list entry, read again by
// RefreshResourceTexts.
constexpr int kItemKeyRole = Qt::UserRole + 100;

// Trimmed and case-insensitive: "True" and "1" are true, and anything else, "yes" and "" included,
// is false.
bool ParseBool(const CDuiString& value) {
    const QString v = value.GetData().trimmed().toLower();
    return v == QLatin1String("true") || v == QLatin1String("1");
}

// "%[key]" marks a resource text.
bool ResourceKeyOf(const QString& text, QString* key) {
    // The size test rejects "%[]", so an empty key never counts. "%[ok]" has size 5 and yields
    // mid(2, 2), which is "ok".
    if (text.size() > 3 && text.startsWith(QLatin1String("%[")) && text.endsWith(']')) {
        *key = text.mid(2, text.size() - 3);
        return true;
    }
    return false;
}

void ApplyText(QWidget* w, const QString& text) {
    // A toolkit control is tried first, so its own SetText wins even if it is also one of the Qt
    // classes below.
    if (CControlUI* c = AsControl(w)) {
        c->SetText(text);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(text);
    } else if (auto* textEdit = qobject_cast<QTextEdit*>(w)) {
        textEdit->setPlainText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        plain->setPlainText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // An editable combo shows the text in its edit field; a non-editable one can only select
        // an item whose text matches, and otherwise keeps its selection.
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        group->setTitle(text);
    } else {
        // Other widgets get a "text" property: a class that declares such a property uses the
        // value, and any other widget only stores it.
        w->setProperty("text", text);
        w->update();
    }
}

// Rebuilds the widget's style sheet from its own and the background the toolkit set.
void ApplyBackground(QWidget* w) {
    // The first call saves the widget's own style sheet. Every later call rebuilds from that copy,
    // so repeated colour or image changes replace the toolkit's rule instead of stacking it.
    if (!w->property(kBaseStyle).isValid())
        w->setProperty(kBaseStyle, w->styleSheet());
    // The counter is shared by all widgets, and each widget takes one number once and keeps it.
    static std::atomic<int> nextId{1};
    if (!w->property(kStyleId).isValid())
        w->setProperty(kStyleId, nextId.fetch_add(1));
    QString rules;
    const QVariant color = w->property(kBkColor);
    // A stored colour of 0 adds no rule; SetBkColor(w, 0) is how the background colour is cleared.
    if (color.isValid() && color.toUInt() != 0) {
        // The value is read as 0xAARRGGBB, so 0xFF102030 becomes rgba(16,32,48,255).
        const QColor c = QColor::fromRgba(color.toUInt());
        rules += QStringLiteral("background-color: rgba(%1,%2,%3,%4);")
                     .arg(c.red())
                     .arg(c.green())
                     .arg(c.blue())
                     .arg(c.alpha());
    }
    const QString image = w->property(kBkImage).toString();
    if (!image.isEmpty()) {
        const ImageDesc desc = ParseImageDesc(image);
        const QString path = CResourceManager::Instance().ResolvePath(desc.file);
        // An image that resolves to no file adds no rule.
        if (!path.isEmpty())
            rules += QStringLiteral("border-image: url(\"%1\") 0 0 0 0 stretch stretch;").arg(path);
    }
    QString sheet = w->property(kBaseStyle).toString();
    if (!rules.isEmpty()) {
        // A plain QWidget subclass paints a style-sheet background only with this attribute set.
        w->setAttribute(Qt::WA_StyledBackground, true);
        // The rule selects by the widget's own id property, as in *[ravo_sid="7"] { ... }, so no
        // other widget matches it. With no rules, only the base sheet is set again.
        sheet += QStringLiteral("\n*[%1=\"%2\"] { %3 }")
                     .arg(QLatin1String(kStyleId), w->property(kStyleId).toString(), rules);
    }
    w->setStyleSheet(sheet);
}

// Digits only, at most as many as the maximum has; a value out of range is pulled into it when
// editing ends (Return or focus leaving).
class DigitRangeValidator : public QValidator {
public:
    DigitRangeValidator(int minimum, int maximum, QObject* parent)
        : QValidator(parent), m_min(minimum), m_max(maximum) {}

    // Empty input is intermediate so the field can be cleared while typing. Only digits pass, so
    // no sign can be entered.
    State validate(QString& input, int& /*pos*/) const override {
        if (input.isEmpty())
            return Intermediate;
        for (QChar c : input) {
            if (!c.isDigit())
                return Invalid;
        }
        // Input longer than the maximum's digit count is refused outright, so with maximum 255,
        // "1000" cannot be typed. This also keeps the parsed number well within long long.
        if (input.size() > QString::number(m_max).size())
            return Invalid;
        const long long value = input.toLongLong();
        // In-range values are acceptable and others are intermediate, so typing can go on: with
        // minimum 10, "5" may still become "50".
        return value >= m_min && value <= m_max ? Acceptable : Intermediate;
    }

    void fixup(QString& input) const override {
        if (input.isEmpty())
            return;
        // For example, "300" with maximum 255 becomes "255", and "5" with minimum 10 becomes "10".
        input = QString::number(std::clamp<long long>(input.toLongLong(), m_min, m_max));
    }

private:
    int m_min;
    int m_max;
};

QButtonGroup* GroupFor(QWidget* w, const QString& name, bool create) {
    // Groups live on the owner CWindowUI, or on the top-level window when there is none, as direct
    // children named "ravo_group:" plus the name. That gives one exclusive group per name per
    // window, and equal names in different windows stay apart.
    QWidget* host = OwnerWindow(w);
    if (host == nullptr)
        host = w->window();
    const QString objectName = QStringLiteral("ravo_group:") + name;
    auto* group = host->findChild<QButtonGroup*>(objectName, Qt::FindDirectChildrenOnly);
    if (group == nullptr && create) {
        group = new QButtonGroup(host);
        group->setObjectName(objectName);
        group->setExclusive(true);
    }
    return group;
}

void SetCheckedQuietly(QAbstractButton* button, bool checked, bool notify) {
    QButtonGroup* group = button->group();
    QList<QAbstractButton*> blocked;
    // Without notify every button of the group is blocked, because checking one button in an
    // exclusive group unchecks another, which would signal as well.
    if (!notify) {
        blocked = group != nullptr ? group->buttons() : QList<QAbstractButton*>{button};
        for (QAbstractButton* b : blocked)
            b->blockSignals(true);
    }
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for that
    // one change.
    if (!checked && group != nullptr && group->exclusive() && button->isChecked()) {
        group->setExclusive(false);
        button->setChecked(false);
        group->setExclusive(true);
    } else {
        button->setChecked(checked);
    }
    for (QAbstractButton* b : blocked)
        b->blockSignals(false);
}

// The layout that holds a container's children, created when the container has none.
QLayout* ContainerLayout(QWidget* container, bool create) {
    // A scroll area's children live in its content widget, which is created resizable on first
    // need; with create false, none is built.
    if (auto* scroll = qobject_cast<QScrollArea*>(container)) {
        if (scroll->widget() == nullptr) {
            if (!create)
                return nullptr;
            scroll->setWidget(new QWidget);
            scroll->setWidgetResizable(true);
        }
        container = scroll->widget();
    }
    QLayout* layout = container->layout();
    if (layout == nullptr && create) {
        auto* box = new QVBoxLayout(container);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        layout = box;
    }
    return layout;
}

void CollectLayoutWidgets(QLayout* layout, QList<QWidget*>* out) {
    // Walks depth first in layout order and skips spacers and other non-widget items, so indices
    // count widgets only, including those in nested layouts.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* child = item->widget())
            out->append(child);
        else if (QLayout* sub = item->layout())
            CollectLayoutWidgets(sub, out);
    }
}

QList<QWidget*> ContainerChildren(QWidget* container) {
    QList<QWidget*> children;
    if (QLayout* layout = ContainerLayout(container, false))
        CollectLayoutWidgets(layout, &children);
    return children;
}

void Discard(QWidget* child, bool destroy) {
    // Hidden and unparented at once so it leaves the window now; without destroy, the caller owns
    // the parentless widget.
    child->hide();
    child->setParent(nullptr);
    if (destroy)
        child->deleteLater();  // it may be the sender of the notification being handled
}

// Options keep their group name; when a control moves into a window its options join that
// window's groups.
void AttachGroups(QWidget* root) {
    // The root itself counts as well; SetGroup looks the group up again from the widget's current
    // window.
    QList<QAbstractButton*> buttons = root->findChildren<QAbstractButton*>();
    if (auto* self = qobject_cast<QAbstractButton*>(root))
        buttons.prepend(self);
    for (QAbstractButton* b : buttons) {
        const QString name = b->property(kGroup).toString();
        if (!name.isEmpty())
            SetGroup(b, name);
    }
}

}  // namespace

CControlUI* AsControl(QWidget* w) {
    // Null for any widget that is not a CControlUI.
    return dynamic_cast<CControlUI*>(w);
}

QWidget* FindControl(QWidget* root, const CDuiString& name) {
    // An empty name matches nothing, so unnamed widgets are never found. Otherwise the root itself
    // is checked, then the first match of a recursive search is returned.
    if (root == nullptr || name.IsEmpty())
        return nullptr;
    if (root->objectName() == name.GetData())
        return root;
    return root->findChild<QWidget*>(name.GetData());
}

CWindowUI* OwnerWindow(QWidget* w) {
    // The walk starts at w itself, so a CWindowUI is its own owner and the nearest ancestor wins.
    for (QWidget* p = w; p != nullptr; p = p->parentWidget()) {
        if (auto* window = dynamic_cast<CWindowUI*>(p))
            return window;
    }
    return nullptr;
}

void SendNotify(QWidget* sender, const CDuiString& type, quintptr wParam, qintptr lParam) {
    if (sender == nullptr)
        return;
    // Captured by value so it can run later. The window is looked up at delivery, so a sender
    // moved in the meantime reaches its current window, and one with no window reaches nothing.
    auto deliver = [sender, type, wParam, lParam] {
        CWindowUI* window = OwnerWindow(sender);
        if (window == nullptr)
            return;
        TNotifyUI msg{type, sender, wParam, lParam};
        window->SendNotify(msg);
    };
    RunOnObjectThread(sender, deliver);
}

void SetText(QWidget* w, const CDuiString& text) {
    if (w == nullptr)
        return;
    QString key;
    // "%[key]" takes the resource path; plain text clears the stored key, so RefreshResourceTexts
    // no longer overwrites it.
    if (ResourceKeyOf(text.GetData(), &key)) {
        SetResourceText(w, key);
        return;
    }
    w->setProperty(kTextKey, QVariant());
    ApplyText(w, text.GetData());
}

CDuiString GetText(QWidget* w) {
    if (w == nullptr)
        return CDuiString();
    // Follows the same type order as ApplyText; for a resource text it returns the shown text, not
    // the key.
    if (CControlUI* c = AsControl(w))
        return c->GetText();
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* textEdit = qobject_cast<QTextEdit*>(w))
        return textEdit->toPlainText();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        return plain->toPlainText();
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    if (auto* group = qobject_cast<QGroupBox*>(w))
        return group->title();
    return w->property("text").toString();
}

void SetResourceText(QWidget* w, const CDuiString& key) {
    if (w == nullptr)
        return;
    // The key is kept so RefreshResourceTexts can look the text up again later.
    w->setProperty(kTextKey, key.GetData());
    ApplyText(w, CResourceManager::Instance().GetText(key).GetData());
}

CDuiString GetResourceKey(QWidget* w) {
    return w != nullptr ? CDuiString(w->property(kTextKey).toString()) : CDuiString();
}

void SetToolTip(QWidget* w, const CDuiString& text) {
    if (w == nullptr)
        return;
    QString key;
    if (ResourceKeyOf(text.GetData(), &key)) {
        // A tool tip keeps its own key, separate from the text's key.
        w->setProperty(kTipKey, key);
        w->setToolTip(CResourceManager::Instance().GetText(key).GetData());
        return;
    }
    w->setProperty(kTipKey, QVariant());
    w->setToolTip(text.GetData());
}

CDuiString GetToolTip(QWidget* w) {
    // Returns the shown tip, never the key.
    return w != nullptr ? CDuiString(w->toolTip()) : CDuiString();
}

void SetUserData(QWidget* w, const CDuiString& data) {
    if (w != nullptr)
        w->setProperty(kUserData, data.GetData());
}

CDuiString GetUserData(QWidget* w) {
    return w != nullptr ? CDuiString(w->property(kUserData).toString()) : CDuiString();
}

void SetTag(QWidget* w, quintptr tag) {
    // Stored as qulonglong so a pointer-wide value keeps all its bits.
    if (w != nullptr)
        w->setProperty(kTag, QVariant::fromValue<qulonglong>(tag));
}

quintptr GetTag(QWidget* w) {
    return w != nullptr ? static_cast<quintptr>(w->property(kTag).toULongLong()) : 0;
}

void SetVisible(QWidget* w, bool visible) {
    if (w != nullptr)
        w->setVisible(visible);
}

bool IsVisible(QWidget* w) {
    // Uses isHidden rather than isVisible, so a widget that is not hidden itself counts as visible
    // even while its parent is hidden.
    return w != nullptr && !w->isHidden();
}

void SetEnabled(QWidget* w, bool enabled) {
    if (w != nullptr)
        w->setEnabled(enabled);
}

bool IsEnabled(QWidget* w) {
    return w != nullptr && w->isEnabled();
}

void SetMouseEnabled(QWidget* w, bool enabled) {
    // Mouse events then pass through to the widget beneath.
    if (w != nullptr)
        w->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

bool IsMouseEnabled(QWidget* w) {
    return w != nullptr && !w->testAttribute(Qt::WA_TransparentForMouseEvents);
}

void SetBkColor(QWidget* w, quint32 argb) {
    if (w == nullptr)
        return;
    // A colour of 0 removes the colour rule.
    w->setProperty(kBkColor, argb);
    ApplyBackground(w);
}

quint32 GetBkColor(QWidget* w) {
    return w != nullptr ? w->property(kBkColor).toUInt() : 0;
}

void SetBkImage(QWidget* w, const CDuiString& image) {
    if (w == nullptr)
        return;
    w->setProperty(kBkImage, image.GetData());
    ApplyBackground(w);
}

CDuiString GetBkImage(QWidget* w) {
    return w != nullptr ? CDuiString(w->property(kBkImage).toString()) : CDuiString();
}

bool ParseColor(const CDuiString& text, quint32* argb) {
    // A "#" or "0x" prefix is optional, and exactly 6 or 8 hex digits are accepted.
    QString v = text.GetData().trimmed();
    if (v.startsWith('#'))
        v = v.mid(1);
    else if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = v.mid(2);
    if (v.size() != 6 && v.size() != 8)
        return false;
    bool ok = false;
    quint32 value = v.toUInt(&ok, 16);
    if (!ok)
        return false;
    // Six digits get full alpha, so "#102030" gives 0xFF102030, while eight digits are taken as
    // 0xAARRGGBB. On failure *argb keeps its value.
    if (v.size() == 6)
        value |= 0xFF000000u;
    *argb = value;
    return true;
}

void SetAttribute(QWidget* w, const CDuiString& name, const CDuiString& value) {
    if (w == nullptr || name.IsEmpty())
        return;
    // Every attribute is stored raw first, so GetAttribute can return even those that nothing here
    // handles.
    QVariantMap attributes = w->property(kAttributes).toMap();
    attributes.insert(name.GetData(), value.GetData());
    w->setProperty(kAttributes, attributes);

    // A toolkit control has the first say; when it returns true, the generic handling below is
    // skipped.
    if (CControlUI* c = AsControl(w); c != nullptr && c->SetAttribute(name, value))
        return;

    // Names compare case-insensitively here, while the stored copy keeps the case given.
    const QString n = name.GetData().toLower();
    const QString& v = value.GetData();
    if (n == QLatin1String("name")) {
        w->setObjectName(v);
    } else if (n == QLatin1String("text")) {
        SetText(w, value);
    } else if (n == QLatin1String("textkey")) {
        SetResourceText(w, value);
    } else if (n == QLatin1String("tooltip")) {
        SetToolTip(w, value);
    } else if (n == QLatin1String("userdata")) {
        SetUserData(w, value);
    } else if (n == QLatin1String("tag")) {
        SetTag(w, static_cast<quintptr>(v.toULongLong()));
    } else if (n == QLatin1String("visible")) {
        SetVisible(w, ParseBool(value));
    } else if (n == QLatin1String("enabled")) {
        SetEnabled(w, ParseBool(value));
    } else if (n == QLatin1String("mouse")) {
        SetMouseEnabled(w, ParseBool(value));
    } else if (n == QLatin1String("bkcolor")) {
        quint32 argb = 0;
        // An empty value sets 0 and so clears the colour; a malformed value changes nothing.
        if (ParseColor(value, &argb) || v.isEmpty())
            SetBkColor(w, argb);
    } else if (n == QLatin1String("bkimage")) {
        SetBkImage(w, value);
    } else if (n == QLatin1String("normalimage") && qobject_cast<QAbstractButton*>(w) != nullptr) {
        // For buttons, the normal image is shown as the background image.
        SetBkImage(w, value);
    } else if (n == QLatin1String("foreimage")) {
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            const ImageDesc desc = ParseImageDesc(v);
            // An empty file name clears the icon, or below, the pixmap.
            button->setIcon(desc.file.IsEmpty()
                                ? QIcon()
                                : QIcon(CResourceManager::Instance().GetImage(desc.file)));
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            const ImageDesc desc = ParseImageDesc(v);
            label->setPixmap(
                desc.file.IsEmpty() ? QPixmap() : CResourceManager::Instance().GetImage(desc.file));
        }
    } else if (n == QLatin1String("textcolor")) {
        quint32 argb = 0;
        if (ParseColor(value, &argb)) {
            QPalette palette = w->palette();
            const QColor color = QColor::fromRgba(argb);
            // Sets three roles so labels, buttons and edits all take the colour.
            palette.setColor(QPalette::WindowText, color);
            palette.setColor(QPalette::ButtonText, color);
            palette.setColor(QPalette::Text, color);
            w->setPalette(palette);
        }
    } else if (n == QLatin1String("width")) {
        // Fixes both the minimum and maximum width; a non-number gives 0.
        w->setFixedWidth(v.toInt());
    } else if (n == QLatin1String("height")) {
        w->setFixedHeight(v.toInt());
    } else if (n == QLatin1String("maxchar")) {
        SetMaxChar(w, v.toInt());
    } else if (n == QLatin1String("numberonly")) {
        SetNumberOnly(w, ParseBool(value));
    } else if (n == QLatin1String("minvalue") || n == QLatin1String("maxvalue")) {
        const bool isMin = n == QLatin1String("minvalue");
        // For line edits the other bound comes from the stored property, or is 0 or INT_MAX when
        // unset. For example, maxvalue "255" alone gives the range 0..255 and a digit validator.
        if (qobject_cast<QLineEdit*>(w) != nullptr) {
            const QVariant lo = isMin ? QVariant(v.toInt()) : w->property(kEditMin);
            const QVariant hi = isMin ? w->property(kEditMax) : QVariant(v.toInt());
            SetEditRange(w, lo.isValid() ? lo.toInt() : 0,
                         hi.isValid() ? hi.toInt() : std::numeric_limits<int>::max());
        } else {
            // For sliders and progress bars the other bound is the current one. SetRange drops a
            // pair with the minimum above the maximum, so minvalue 200 against a current maximum
            // of 99 changes nothing.
            SetRange(w, isMin ? v.toInt() : GetMinValue(w), isMin ? GetMaxValue(w) : v.toInt());
        }
    } else if (n == QLatin1String("min")) {
        SetRange(w, v.toInt(), GetMaxValue(w));
    } else if (n == QLatin1String("max")) {
        SetRange(w, GetMinValue(w), v.toInt());
    } else if (n == QLatin1String("value")) {
        SetValue(w, v.toInt());
    } else if (n == QLatin1String("selected")) {
        // When set from markup, selection never notifies.
        SetSelected(w, ParseBool(value), false);
    } else if (n == QLatin1String("group")) {
        SetGroup(w, value);
    }
}

CDuiString GetAttribute(QWidget* w, const CDuiString& name) {
    if (w == nullptr)
        return CDuiString();
    const QString n = name.GetData().toLower();
    // Known names read the live state; the rest return the raw stored value.
    if (n == QLatin1String("name"))
        return w->objectName();
    if (n == QLatin1String("text"))
        return GetText(w);
    if (n == QLatin1String("tooltip"))
        return GetToolTip(w);
    if (n == QLatin1String("userdata"))
        return GetUserData(w);
    if (n == QLatin1String("visible"))
        return IsVisible(w) ? "true" : "false";
    if (n == QLatin1String("enabled"))
        return IsEnabled(w) ? "true" : "false";
    if (n == QLatin1String("group"))
        return GetGroup(w);
    // The stored value is looked up with the name's exact case.
    return w->property(kAttributes).toMap().value(name.GetData()).toString();
}

void SetMaxChar(QWidget* w, int count) {
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setMaxLength(count > 0 ? count : 32767);
}

int GetMaxChar(QWidget* w) {
    auto* edit = qobject_cast<QLineEdit*>(w);
    return edit != nullptr ? edit->maxLength() : 0;
}

void SetNumberOnly(QWidget* w, bool digitsOnly) {
    auto* edit = qobject_cast<QLineEdit*>(w);
    if (edit == nullptr)
        return;
    edit->setProperty(kNumberOnly, digitsOnly);
    if (!digitsOnly) {
        edit->setValidator(nullptr);
        return;
    }
    const QVariant lo = edit->property(kEditMin);
    const QVariant hi = edit->property(kEditMax);
    // The range validator needs both bounds; otherwise any number of digits passes. Each validator
    // is parented to the edit and is deleted with it.
    if (lo.isValid() && hi.isValid())
        edit->setValidator(new DigitRangeValidator(lo.toInt(), hi.toInt(), edit));
    else
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

bool IsNumberOnly(QWidget* w) {
    return w != nullptr && w->property(kNumberOnly).toBool();
}

void SetEditRange(QWidget* w, int minimum, int maximum) {
    auto* edit = qobject_cast<QLineEdit*>(w);
    // A negative minimum is refused because the validator admits no sign; a refused pair keeps the
    // previous range.
    if (edit == nullptr || minimum > maximum || minimum < 0)
        return;
    edit->setProperty(kEditMin, minimum);
    edit->setProperty(kEditMax, maximum);
    // Setting a range always turns number-only input on.
    SetNumberOnly(edit, true);
}

void SetSelected(QWidget* w, bool selected, bool notify) {
    auto* button = qobject_cast<QAbstractButton*>(w);
    if (button == nullptr)
        return;
    // Made checkable so a plain push button can hold a checked state.
    button->setCheckable(true);
    SetCheckedQuietly(button, selected, notify);
}

bool IsSelected(QWidget* w) {
    auto* button = qobject_cast<QAbstractButton*>(w);
    return button != nullptr && button->isChecked();
}

void SetGroup(QWidget* w, const CDuiString& group) {
    auto* button = qobject_cast<QAbstractButton*>(w);
    if (button == nullptr)
        return;
    // The button leaves its old group first, so it belongs to at most one named group at a time.
    if (QButtonGroup* old = button->group())
        old->removeButton(button);
    button->setProperty(kGroup, group.GetData());
    // An empty name leaves the button ungrouped and not auto-exclusive.
    if (group.IsEmpty()) {
        button->setAutoExclusive(false);
        return;
    }
    button->setCheckable(true);
    button->setAutoExclusive(false);  // the named group decides, not the parent widget
    GroupFor(button, group.GetData(), true)->addButton(button);
}

CDuiString GetGroup(QWidget* w) {
    return w != nullptr ? CDuiString(w->property(kGroup).toString()) : CDuiString();
}

int GetCurSel(QWidget* w) {
    // Returns -1 for unsuited widgets and when nothing is selected.
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentIndex();
    if (auto* list = qobject_cast<QListWidget*>(w))
        return list->currentRow();
    return -1;
}

bool SelectItem(QWidget* w, int index, bool notify) {
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // An index of -1 is allowed and clears the selection; out-of-range indices are refused
        // without change.
        if (index < -1 || index >= combo->count())
            return false;
        // Signals are blocked only without notify, and the earlier blocking state is restored
        // afterwards.
        const bool was = combo->blockSignals(!notify);
        combo->setCurrentIndex(index);
        combo->blockSignals(was);
        // Recorded as the previous index, so the next "itemselect" reports this index rather than
        // an older one.
        combo->setProperty(kPreviousIndex, index);
        return true;
    }
    if (auto* list = qobject_cast<QListWidget*>(w)) {
        if (index < -1 || index >= list->count())
            return false;
        const bool was = list->blockSignals(!notify);
        list->setCurrentRow(index);
        list->blockSignals(was);
        list->setProperty(kPreviousIndex, index);
        return true;
    }
    return false;
}

int AddItem(QWidget* w, const CDuiString& text, bool resourceText) {
    // With resourceText set, text is a key: the entry shows the key's current text and keeps the
    // key for RefreshResourceTexts.
    const QString shown =
        resourceText ? CResourceManager::Instance().GetText(text).GetData() : text.GetData();
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        const bool was = combo->blockSignals(true);  // adding is not a user selection
        // The first item added to an empty combo becomes current, which would otherwise send a
        // signal.
        combo->addItem(shown);
        const int index = combo->count() - 1;
        if (resourceText)
            combo->setItemData(index, text.GetData(), kItemKeyRole);
        combo->blockSignals(was);
        return index;
    }
    if (auto* list = qobject_cast<QListWidget*>(w)) {
        auto* item = new QListWidgetItem(shown);
        if (resourceText)
            item->setData(kItemKeyRole, text.GetData());
        list->addItem(item);
        return list->count() - 1;
    }
    // Returns -1 for widgets that take no items.
    return -1;
}

void SetValue(QWidget* w, int value) {
    if (auto* slider = qobject_cast<QAbstractSlider*>(w)) {
        const bool was = slider->blockSignals(true);
        // The slider clamps the value itself, and signals are blocked so a set from code sends no
        // change notification.
        slider->setValue(value);
        slider->blockSignals(was);
    } else if (auto* progress = qobject_cast<QProgressBar*>(w)) {
        // Clamped here because a progress bar ignores an out-of-range value; for example, 150 on a
        // 0..100 bar shows 100.
        progress->setValue(std::clamp(value, progress->minimum(), progress->maximum()));
    }
}

int GetValue(QWidget* w) {
    if (auto* slider = qobject_cast<QAbstractSlider*>(w))
        return slider->value();
    if (auto* progress = qobject_cast<QProgressBar*>(w))
        return progress->value();
    return 0;
}

void SetRange(QWidget* w, int minimum, int maximum) {
    if (minimum > maximum)
        return;
    if (auto* slider = qobject_cast<QAbstractSlider*>(w)) {
        const bool was = slider->blockSignals(true);
        // Narrowing the range may move the slider's value, which also happens without signals.
        slider->setRange(minimum, maximum);
        slider->blockSignals(was);
    } else if (auto* progress = qobject_cast<QProgressBar*>(w)) {
        progress->setRange(minimum, maximum);
    }
}

// Returns 0 for widgets without a range.
int GetMinValue(QWidget* w) {
    if (auto* slider = qobject_cast<QAbstractSlider*>(w))
        return slider->minimum();
    if (auto* progress = qobject_cast<QProgressBar*>(w))
        return progress->minimum();
    return 0;
}

int GetMaxValue(QWidget* w) {
    if (auto* slider = qobject_cast<QAbstractSlider*>(w))
        return slider->maximum();
    if (auto* progress = qobject_cast<QProgressBar*>(w))
        return progress->maximum();
    return 0;
}

bool SelectTab(QWidget* w, int index) {
    if (auto* stack = qobject_cast<QStackedWidget*>(w)) {
        // An out-of-range index returns false and leaves the current page as it is.
        if (index < 0 || index >= stack->count())
            return false;
        stack->setCurrentIndex(index);
        return true;
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        if (index < 0 || index >= tabs->count())
            return false;
        tabs->setCurrentIndex(index);
        return true;
    }
    return false;
}

int GetCurTab(QWidget* w) {
    if (auto* stack = qobject_cast<QStackedWidget*>(w))
        return stack->currentIndex();
    if (auto* tabs = qobject_cast<QTabWidget*>(w))
        return tabs->currentIndex();
    return -1;
}

int GetCount(QWidget* w) {
    if (w == nullptr)
        return 0;
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->count();
    if (auto* list = qobject_cast<QListWidget*>(w))
        return list->count();
    if (auto* stack = qobject_cast<QStackedWidget*>(w))
        return stack->count();
    if (auto* tabs = qobject_cast<QTabWidget*>(w))
        return tabs->count();
    // Other widgets count the widgets of their layout, nested layouts included; without a layout
    // the count is 0.
    return static_cast<int>(ContainerChildren(w).size());
}

QWidget* GetItemAt(QWidget* w, int index) {
    if (w == nullptr || index < 0)
        return nullptr;
    if (auto* list = qobject_cast<QListWidget*>(w))
        return index < list->count() ? list->itemWidget(list->item(index)) : nullptr;
    if (auto* stack = qobject_cast<QStackedWidget*>(w))
        return stack->widget(index);
    if (auto* tabs = qobject_cast<QTabWidget*>(w))
        return tabs->widget(index);
    const QList<QWidget*> children = ContainerChildren(w);
    return index < children.size() ? children.at(index) : nullptr;
}

int GetItemIndex(QWidget* container, QWidget* child) {
    if (container == nullptr || child == nullptr)
        return -1;
    // A linear search through GetItemAt, so it finds only what GetItemAt can return.
    const int count = GetCount(container);
    for (int i = 0; i < count; ++i) {
        if (GetItemAt(container, i) == child)
            return i;
    }
    return -1;
}

bool Add(QWidget* container, QWidget* child) {
    return AddAt(container, child, -1);
}

bool AddAt(QWidget* container, QWidget* child, int index) {
    if (container == nullptr || child == nullptr || child == container)
        return false;
    const int count = GetCount(container);
    // A negative or too-large index appends: with 3 children, index 7 becomes 3.
    if (index < 0 || index > count)
        index = count;
    if (auto* list = qobject_cast<QListWidget*>(container)) {
        auto* item = new QListWidgetItem;
        // The row is sized from the child's size hint at insertion.
        item->setSizeHint(child->sizeHint());
        list->insertItem(index, item);
        list->setItemWidget(item, child);
    } else if (auto* stack = qobject_cast<QStackedWidget*>(container)) {
        stack->insertWidget(index, child);
    } else if (auto* tabs = qobject_cast<QTabWidget*>(container)) {
        // The tab's label is the child's text.
        tabs->insertTab(index, child, GetText(child).GetData());
    } else if (qobject_cast<QComboBox*>(container) != nullptr) {
        // Combo boxes hold no widgets, so the call fails.
        return false;
    } else {
        QLayout* layout = ContainerLayout(container, true);
        auto* box = qobject_cast<QBoxLayout*>(layout);
        // Inserts before the widget now at index, so with A, B, C, index 1 goes before B. When
        // that widget sits in a nested layout, or the layout is not a box, the child is appended
        // instead.
        QWidget* before = index < count ? GetItemAt(container, index) : nullptr;
        const int at = before != nullptr ? layout->indexOf(before) : -1;
        if (box != nullptr && at >= 0)
            box->insertWidget(at, child);
        else
            layout->addWidget(child);
        // The child may have been hidden before, or reparented into a container already shown,
        // where it stays invisible until shown.
        child->show();
    }
    // The new subtree is wired for notifications, and its options join the groups of their new
    // window.
    WireTree(child);
    AttachGroups(child);
    return true;
}

bool Remove(QWidget* container, QWidget* child, bool destroy) {
    if (container == nullptr || child == nullptr)
        return false;
    if (auto* list = qobject_cast<QListWidget*>(container)) {
        // The list view owns its item widgets and deletes them with the row.
        if (!destroy)
            return false;
        for (int i = 0; i < list->count(); ++i) {
            if (list->itemWidget(list->item(i)) == child) {
                child->hide();
                delete list->takeItem(i);
                return true;
            }
        }
        return false;
    }
    if (auto* stack = qobject_cast<QStackedWidget*>(container)) {
        if (stack->indexOf(child) < 0)
            return false;
        // Taken out of the stack without being deleted; Discard decides its fate.
        stack->removeWidget(child);
        Discard(child, destroy);
        return true;
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(container)) {
        const int at = tabs->indexOf(child);
        if (at < 0)
            return false;
        tabs->removeTab(at);
        Discard(child, destroy);
        return true;
    }
    // Membership is checked first, so a widget that is not a child here is never hidden or
    // unparented.
    if (!ContainerChildren(container).contains(child))
        return false;
    if (QLayout* layout = ContainerLayout(container, false)) {
        // The child may sit in a nested layout of the container.
        QList<QLayout*> layouts{layout};
        while (!layouts.isEmpty()) {
            QLayout* l = layouts.takeFirst();
            if (l->indexOf(child) >= 0) {
                l->removeWidget(child);
                break;
            }
            for (int i = 0; i < l->count(); ++i) {
                if (QLayout* sub = l->itemAt(i)->layout())
                    layouts.append(sub);
            }
        }
    }
    Discard(child, destroy);
    return true;
}

void RemoveAll(QWidget* container, bool destroy) {
    if (container == nullptr)
        return;
    if (auto* combo = qobject_cast<QComboBox*>(container)) {
        // Combos are cleared without signals, and list rows are cleared whatever destroy says.
        const bool was = combo->blockSignals(true);
        combo->clear();
        combo->blockSignals(was);
        return;
    }
    if (auto* list = qobject_cast<QListWidget*>(container)) {
        list->clear();
        return;
    }
    // Runs from the last index down, so each removal leaves the indices still to be visited
    // unchanged.
    for (int i = GetCount(container) - 1; i >= 0; --i)
        Remove(container, GetItemAt(container, i), destroy);
}

void Invalidate(QWidget* w) {
    if (w != nullptr)
        w->update();
}

void NeedUpdate(QWidget* w) {
    if (w == nullptr)
        return;
    if (QLayout* layout = w->layout()) {
        // Recomputes the layout now rather than at the next pass of the event loop.
        layout->invalidate();
        layout->activate();
    }
    w->updateGeometry();
    w->update();
}

void RefreshResourceTexts(QWidget* root) {
    // A null root means every widget of the application.
    QList<QWidget*> widgets;
    if (root != nullptr) {
        widgets = root->findChildren<QWidget*>();
        widgets.prepend(root);
    } else {
        widgets = QApplication::allWidgets();
    }
    const CResourceManager& resources = CResourceManager::Instance();
    for (QWidget* w : widgets) {
        const QString key = w->property(kTextKey).toString();
        if (!key.isEmpty())
            ApplyText(w, resources.GetText(key).GetData());
        const QString tipKey = w->property(kTipKey).toString();
        if (!tipKey.isEmpty())
            w->setToolTip(resources.GetText(tipKey).GetData());
        // Items without a key keep their text, and combo signals are blocked so relabelling the
        // current item sends nothing.
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            const bool was = combo->blockSignals(true);
            for (int i = 0; i < combo->count(); ++i) {
                const QString itemKey = combo->itemData(i, kItemKeyRole).toString();
                if (!itemKey.isEmpty())
                    combo->setItemText(i, resources.GetText(itemKey).GetData());
            }
            combo->blockSignals(was);
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            for (int i = 0; i < list->count(); ++i) {
                QListWidgetItem* item = list->item(i);
                const QString itemKey = item->data(kItemKeyRole).toString();
                if (!itemKey.isEmpty())
                    item->setText(resources.GetText(itemKey).GetData());
            }
        }
    }
}

}  // namespace ravo::ui
