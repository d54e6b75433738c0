/*
 * Builds a widget tree from a layout file or byte array with QUiLoader. For each class it asks the
 * caller's callback, then CControlFactory, and only then Qt's own widgets. After loading, each
 * widget's dynamic properties go to ui::SetAttribute, its "%[" texts and tooltips are set again,
 * and its push-button default behaviour is turned off. ui::WireTree then runs on the whole tree.
 * On failure the loader returns null and, if an error string was supplied, fills it with the
 * reason.
 */
#include "app/toolkit/LayoutLoader.h"

#include "app/toolkit/ControlFactory.h"
#include "app/toolkit/ControlOps.h"
#include "app/toolkit/NotifyWiring.h"
#include "app/toolkit/ResourceManager.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QUiLoader>

namespace ravo {

namespace {

class Loader : public QUiLoader {
public:
    explicit Loader(const CLayoutLoader::CreateCallback& callback) : m_callback(callback) {
        // Layouts use no designer plugins; loading them would pull in Qt Quick (its widget
        // plugin) and the memory that comes with it.
        clearPluginPaths();
    }

    // A widget from the callback or the factory is moved under parent if it was created elsewhere,
    // and it always takes the name given in the layout.
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
        QWidget* w = nullptr;
        if (m_callback)
            w = m_callback(className, parent);
        if (w == nullptr)
            w = CControlFactory::Instance().CreateControl(className, parent);
        if (w != nullptr) {
            if (w->parentWidget() != parent)
                w->setParent(parent);
            w->setObjectName(name);
            return w;
        }
        if (!availableWidgets().contains(className))
            return nullptr;  // unknown class: the element is skipped
        return QUiLoader::createWidget(className, parent, name);
    }

private:
    // Held by reference, so the loader must not outlive the callback; LoadFromData keeps it local.
    const CLayoutLoader::CreateCallback& m_callback;
};

void ApplyAttributes(QWidget* w) {
    // Layout files carry the toolkit's attributes as dynamic properties.
    for (const QByteArray& name : w->dynamicPropertyNames()) {
        // Names with these prefixes are skipped. Every other dynamic property is forwarded to
        // SetAttribute as its string value.
        if (name.startsWith("ravo_") || name.startsWith("_q_"))
            continue;
        ui::SetAttribute(w, QString::fromUtf8(name), w->property(name.constData()).toString());
    }
    // A text or tooltip starting with "%[" is set again through ui::SetText or ui::SetToolTip
    // rather than left as the raw string from the layout.
    const QString text = ui::GetText(w).GetData();
    if (text.startsWith(QLatin1String("%[")))
        ui::SetText(w, text);
    const QString tip = w->toolTip();
    if (tip.startsWith(QLatin1String("%[")))
        ui::SetToolTip(w, tip);
    // In a window, Return must not press a button the user did not press.
    if (auto* push = qobject_cast<QPushButton*>(w)) {
        push->setAutoDefault(false);
        push->setDefault(false);
    }
}

}  // namespace

QWidget* CLayoutLoader::Load(const CDuiString& layout, QWidget* parent,
                             const CreateCallback& callback, QString* error) {
    const QString path = CResourceManager::Instance().ResolvePath(layout);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        if (error != nullptr)
            *error = QStringLiteral("cannot open layout %1 (%2)").arg(layout.GetData(), path);
        return nullptr;
    }
    return LoadFromData(file.readAll(), parent, callback, error);
}

QWidget* CLayoutLoader::LoadFromData(const QByteArray& data, QWidget* parent,
                                     const CreateCallback& callback, QString* error) {
    Loader loader(callback);
    // Relative paths inside the layout resolve against the resource directory.
    loader.setWorkingDirectory(QDir(CResourceManager::Instance().GetResourcePath()));
    // QBuffer needs a non-const byte array, hence this local copy of the caller's data.
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QWidget* root = loader.load(&buffer, parent);
    if (root == nullptr) {
        if (error != nullptr) {
            *error = loader.errorString().isEmpty() ? QStringLiteral("layout could not be built")
                                                    : loader.errorString();
        }
        return nullptr;
    }
    PrepareTree(root);
    return root;
}

void CLayoutLoader::PrepareTree(QWidget* root) {
    if (root == nullptr)
        return;
    ApplyAttributes(root);
    // findChildren searches recursively, so every descendant gets its attributes before WireTree
    // runs.
    for (QWidget* child : root->findChildren<QWidget*>())
        ApplyAttributes(child);
    ui::WireTree(root);
}

}  // namespace ravo
