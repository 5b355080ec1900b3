#include "app/StatusMessage.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>

#include <utility>

namespace {

constexpr char kCounts[] = "vilmeruCounts";
constexpr char kUnit[] = "vilmeruUnit";
constexpr char kValueName[] = "vilmeruValueName";

class NotificationAccessible : public QAccessibleWidget
{
public:
    explicit NotificationAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<QLabel *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

// Qt tells of the focus once the field has handled its focus event, in
// which it has already moved the caret and selected the text; Orca drops
// the focus told after that. The field handles the focus a moment later,
// after Qt has told of it.
class FocusBeforeCaret : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::FocusIn)
            return false;
        if (m_passed.remove(event)) {
            // The focus went on meanwhile: nothing to handle.
            auto *widget = qobject_cast<QWidget *>(watched);
            return !widget || !widget->hasFocus();
        }
        auto *later = new QFocusEvent(QEvent::FocusIn, static_cast<QFocusEvent *>(event)->reason());
        m_passed.insert(later);
        QCoreApplication::postEvent(watched, later);
        return true;
    }

private:
    QSet<QEvent *> m_passed;
};

class CountAccessible : public QAccessibleWidget
{
public:
    explicit CountAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        static const QRegularExpression number(QStringLiteral("(?:^|\\s)(\\d+)\\s*$"));
        const QString what = widget()->property(kCounts).toString();
        const auto match = number.match(static_cast<QLabel *>(widget())->text());
        if (!match.hasMatch())
            return what;
        const QString unit = widget()->property(kUnit).toString();
        return QStringList{what, match.captured(1), unit}.join(QLatin1Char(' ')).trimmed();
    }
};

// A combo box whose name says its value: Qt names a combo box on X11 by its
// value alone, which a screen reader reads as a bare number.
class NamedComboAccessible : public QAccessibleWidget
{
public:
    explicit NamedComboAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::ComboBox) {}
    QString text(QAccessible::Text t) const override
    {
        const auto *box = static_cast<QComboBox *>(widget());
        if (t == QAccessible::Name)
            return widget()->property(kValueName).toString().arg(box->currentText());
        if (t == QAccessible::Value)
            return box->currentText();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    auto *w = qobject_cast<QWidget *>(object);
    if (!w)
        return nullptr;
    if (className == QLatin1String("StatusMessage"))
        return new NotificationAccessible(w);
    if (className == QLatin1String("QLabel") && w->property(kCounts).isValid())
        return new CountAccessible(w);
    if (className == QLatin1String("QComboBox") && w->property(kValueName).isValid())
        return new NamedComboAccessible(w);
    return nullptr;
}

} // namespace

StatusMessage::StatusMessage(QWidget *parent) : QLabel(parent)
{
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void StatusMessage::say(const QString &text)
{
    setText(text);
    m_sayOnActivation = false;
    if (!m_windowWasActive) {
        if (isActiveWindow()) {
            m_windowWasActive = true;
        } else {
            window()->installEventFilter(this);
            m_sayOnActivation = true;
        }
    }
    announce();
}

bool StatusMessage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && watched == window()) {
        m_windowWasActive = true;
        watched->removeEventFilter(this);
        // After the window's own announcement: a screen reader that has
        // just been told of the window would cut the message short.
        if (std::exchange(m_sayOnActivation, false))
            QMetaObject::invokeMethod(this, &StatusMessage::announce, Qt::QueuedConnection);
    }
    return QLabel::eventFilter(watched, event);
}

void StatusMessage::announce()
{
    // QLabel has told of the new name; "showing" is what makes a screen
    // reader speak a notification, also when the text is the same. Orca
    // passes over a "showing" that follows another one as a duplicate, so
    // the line hides and shows itself on the bus (not on the screen).
    QAccessibleEvent hidden(this, QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&hidden);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

namespace accessibility {

void install()
{
    static const bool once = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(once);
}

void nameCount(QLabel *label, const QString &what, const QString &unit)
{
    label->setProperty(kCounts, what);
    label->setProperty(kUnit, unit);
}

void nameWithValue(QComboBox *box, const QString &format)
{
    box->setProperty(kValueName, format);
}

void focusBeforeCaret(QWidget *root)
{
    auto *filter = new FocusBeforeCaret(root);
    for (QLineEdit *edit : root->findChildren<QLineEdit *>())
        edit->installEventFilter(filter);
}

void nameEditor(QWidget *box, const QString &name)
{
    for (QLineEdit *edit : box->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly))
        edit->setAccessibleName(name);
}

} // namespace accessibility
