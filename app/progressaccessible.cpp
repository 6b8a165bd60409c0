/*
 * Gives Qt's accessibility layer a wrapper for progress bars that answers text queries with the
 * bar's formatted text. The installed factory builds the wrapper when Qt asks for one. The wrapper
 * keeps no copy of text or number, so each query reads the bar afresh.
 */
#include "progressaccessible.h"

#include <QAccessibleWidget>
#include <QProgressBar>

namespace {

class ProgressBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit ProgressBarAccessible(QProgressBar *bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Without this answer Qt would find no value interface, and the numbers below would go
        // unread.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value || t == QAccessible::Description)
            return bar()->text();
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return bar()->value(); }
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return bar()->maximum(); }
    QVariant minimumValue() const override { return bar()->minimum(); }
    QVariant minimumStepSize() const override { return 0; }

private:
    QProgressBar *bar() const { return static_cast<QProgressBar *>(object()); }
};

QAccessibleInterface *progressBarFactory(const QString &className, QObject *object)
{
    // Qt retries with the superclass names, so subclasses of QProgressBar match here too.
    if (className == QLatin1String("QProgressBar") && object && object->isWidgetType())
        return new ProgressBarAccessible(static_cast<QProgressBar *>(object));
    return nullptr;
}

} // namespace

void installProgressBarAccessible()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Qt asks the newest factory first, so this one goes before the toolkit's own.
    QAccessible::installFactory(progressBarFactory);
}
