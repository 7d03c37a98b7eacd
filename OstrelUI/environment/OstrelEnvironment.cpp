/*
 * Lets values such as the scheme or scale flow down the QML tree: an owner writes one on its
 * attached object, and what lies below reads it until a nearer owner writes its own. A read climbs
 * through logicalParent() from one existing attached object to the next and ends at
 * defaultValue(). A change goes the other way: write() and reset() compare the effective value
 * before and after, notify() emits the signal and propagate() carries it to the descendants.
 * Inherited values are not cached, so bindings below learn of a change only through that walk
 * down.
 */
#include "OstrelUI/environment/OstrelEnvironment.h"

#include "OstrelUI/artwork/ArtworkLoader.h"
#include "OstrelUI/environment/QmlValues.h"
#include "OstrelUI/layout/OstrelFold.h"
#include "OstrelUI/layout/OstrelPaneHold.h"
#include "OstrelUI/table/ColumnLayoutStore.h"
#include "OstrelUI/wash/WashColours.h"

#include <QQuickItem>

namespace ostrel {

namespace {

bool isPopupItem(const QObject *object)
{
    return object->inherits("QQuickPopupItem");
}

bool isPopup(const QObject *object)
{
    return object->inherits("QQuickPopup");
}

QVariant defaultValue(OstrelEnvironment::Value which)
{
    using V = OstrelEnvironment::Value;
    switch (which) {
    case V::scheme:
        return QVariant::fromValue(OstrelScheme::dark);
    case V::surface:
        return QVariant::fromValue(OstrelSurface::standard());
    case V::safeInsets:
        return QVariant::fromValue(OstrelInsets{});
    case V::heroStyle:
        return QVariant::fromValue(OstrelHeroStyle::scrimmed);
    case V::artworkLoader:
        return QVariant::fromValue<ArtworkLoader *>(nullptr);
    case V::columnLayouts:
        return QVariant::fromValue<ColumnLayoutStore *>(nullptr);
    case V::paneTitleAbove:
        return true;
    case V::isCovered:
        return false;
    case V::scale:
        return 1.0;
    case V::shell:
        return QVariant::fromValue(OstrelShell::tabs);
    // These have no default: an invalid variant means none, which foldValue() and paneHoldValue()
    // turn into nullopt. The two pointers above default to a typed null instead.
    case V::fold:
    case V::paneHold:
    case V::washPalette:
        return QVariant();
    }
    return QVariant();
}

// The attached object of `object`, by the same function the QML engine registers for the type, so
// C++ and QML share one object per owner even where no engine has registered the module.
OstrelEnvironment *attached(QObject *object, bool create)
{
    const auto function = QQmlAttachedPropertiesFunc(&OstrelEnvironment::qmlAttachedProperties);
    // Without create, an object that has no environment yields null and gets none, so the walks up
    // and down leave the tree as they found it.
    return qobject_cast<OstrelEnvironment *>(qmlAttachedPropertiesObject(object, function, create));
}

bool same(const QVariant &a, const QVariant &b)
{
    // Two invalid values count as equal, so clearing a fold where none was in effect emits
    // nothing.
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return a == b;
}

} // namespace

QObject *logicalParent(const QObject *object)
{
    if (!object)
        return nullptr;
    if (auto *item = qobject_cast<const QQuickItem *>(object)) {
        // A popup's item is shown in the window's overlay, so its parentItem() would bypass the
        // place where the popup was declared. This test has to come first: content in a popup
        // climbs to the popup item, then the popup, then the popup's own parent.
        if (isPopupItem(item))
            return item->parent(); // the popup
        if (item->parentItem())
            return item->parentItem();
    }
    return object->parent();
}

// The owner is also the QObject parent, so the environment is destroyed with it. An item that gets
// another visual parent may inherit other values, hence the connection.
OstrelEnvironment::OstrelEnvironment(QObject *owner) : QObject(owner), m_owner(owner)
{
    if (auto *item = qobject_cast<QQuickItem *>(owner))
        connect(item, &QQuickItem::parentChanged, this, &OstrelEnvironment::ownerMoved);
}

OstrelEnvironment *OstrelEnvironment::qmlAttachedProperties(QObject *owner)
{
    return new OstrelEnvironment(owner);
}

OstrelEnvironment *OstrelEnvironment::of(QObject *object)
{
    return attached(object, true);
}

OstrelEnvironment *OstrelEnvironment::inherited() const
{
    // The nearest environment counts even if it wrote nothing; value() simply climbs on from
    // there.
    for (QObject *ancestor = logicalParent(m_owner); ancestor; ancestor = logicalParent(ancestor)) {
        if (auto *found = attached(ancestor, false))
            return found;
    }
    return nullptr;
}

QVariant OstrelEnvironment::value(Value which) const
{
    for (const OstrelEnvironment *environment = this; environment; environment = environment->inherited()) {
        // A slot that was written with an invalid variant still counts as written: setting fold to
        // undefined hides an ancestor's fold, while reset() lets it show through again.
        if (const auto &own = environment->m_own[std::size_t(which)])
            return *own;
    }
    return defaultValue(which);
}

void OstrelEnvironment::write(Value which, const QVariant &newValue)
{
    // Read before the slot changes, so it may be an inherited value. Writing 1.0 where 1.0 is
    // inherited emits nothing, yet the slot is now taken and later changes above stop here.
    const QVariant before = value(which);
    m_own[std::size_t(which)] = newValue;
    if (!same(before, newValue))
        notify(which);
}

void OstrelEnvironment::reset(Value which)
{
    if (!writes(which))
        return;
    const QVariant before = value(which);
    m_own[std::size_t(which)].reset();
    // Dropping an own scale of 1.5 under an ancestor's 1.25 emits; under an ancestor's 1.5 it
    // stays silent.
    if (!same(before, value(which)))
        notify(which);
}

void OstrelEnvironment::setFold(const QVariant &v)
{
    const QVariant plain = plainValue(v);
    // An invalid value passes and means no fold; a valid one of another type is ignored and the
    // former value stays.
    if (plain.isValid() && plain.metaType() != QMetaType::fromType<OstrelFold>())
        return;
    write(Value::fold, plain);
}

ArtworkLoader *OstrelEnvironment::artworkLoader() const
{
    return value(Value::artworkLoader).value<ArtworkLoader *>();
}

void OstrelEnvironment::setArtworkLoader(ArtworkLoader *v)
{
    write(Value::artworkLoader, QVariant::fromValue(v));
}

ColumnLayoutStore *OstrelEnvironment::columnLayouts() const
{
    return value(Value::columnLayouts).value<ColumnLayoutStore *>();
}

void OstrelEnvironment::setColumnLayouts(ColumnLayoutStore *v)
{
    write(Value::columnLayouts, QVariant::fromValue(v));
}

void OstrelEnvironment::setPaneHold(const QVariant &v)
{
    const QVariant plain = plainValue(v);
    if (plain.isValid() && plain.metaType() != QMetaType::fromType<OstrelPaneHold>())
        return;
    write(Value::paneHold, plain);
}

void OstrelEnvironment::setWashPalette(const QVariant &v)
{
    const auto palette = paletteFromVariant(plainValue(v));
    // Unlike the fold and the pane hold, input that yields no palette is not ignored: it replaces
    // the former palette with none.
    write(Value::washPalette, palette ? QVariant::fromValue(*palette) : QVariant());
}

std::optional<OstrelFold> OstrelEnvironment::foldValue() const
{
    const QVariant v = fold();
    return v.isValid() ? std::optional(v.value<OstrelFold>()) : std::nullopt;
}

std::optional<OstrelPaneHold> OstrelEnvironment::paneHoldValue() const
{
    const QVariant v = paneHold();
    return v.isValid() ? std::optional(v.value<OstrelPaneHold>()) : std::nullopt;
}

void OstrelEnvironment::notify(Value which)
{
    switch (which) {
    case Value::scheme:
        emit schemeChanged();
        break;
    case Value::surface:
        emit surfaceChanged();
        break;
    case Value::safeInsets:
        emit safeInsetsChanged();
        break;
    case Value::fold:
        emit foldChanged();
        break;
    case Value::heroStyle:
        emit heroStyleChanged();
        break;
    case Value::artworkLoader:
        emit artworkLoaderChanged();
        break;
    case Value::paneHold:
        emit paneHoldChanged();
        break;
    case Value::paneTitleAbove:
        emit paneTitleAboveChanged();
        break;
    case Value::isCovered:
        emit isCoveredChanged();
        break;
    case Value::scale:
        emit scaleChanged();
        break;
    case Value::shell:
        emit shellChanged();
        break;
    case Value::washPalette:
        emit washPaletteChanged();
        break;
    case Value::columnLayouts:
        emit columnLayoutsChanged();
        break;
    }
    // The owner's own signal goes out before those of its descendants.
    if (m_owner)
        propagate(m_owner, which);
}

void OstrelEnvironment::propagate(QObject *object, Value which)
{
    // The children are gathered before any of them is notified, since a signal handler may
    // reparent items and alter the list being walked.
    QObjectList children;
    if (auto *item = qobject_cast<QQuickItem *>(object)) {
        for (QQuickItem *child : item->childItems()) {
            // Popup items inherit through their popup, as in logicalParent(), and not from the
            // overlay that shows them, so they are left out here and reached from the popup below.
            if (!isPopupItem(child))
                children << child;
        }
        // A popup is not an item and so is missing from childItems(); it is found among the
        // QObject children.
        for (QObject *child : item->children()) {
            if (isPopup(child))
                children << child;
        }
    } else if (isPopup(object)) {
        for (QObject *child : object->children()) {
            if (isPopupItem(child))
                children << child;
        }
    }
    for (QObject *child : children) {
        auto *environment = attached(child, false);
        if (environment) {
            if (environment->writes(which))
                continue; // it and its subtree keep their own value
            // notify() walks on below the child by itself; only a child without an environment
            // needs propagate() called directly.
            environment->notify(which);
        } else {
            propagate(child, which);
        }
    }
}

void OstrelEnvironment::ownerMoved()
{
    // Values may all differ under the new parent: every inherited one is re-read.
    for (std::size_t i = 0; i < valueCount; ++i) {
        // The values under the old parent are no longer known, so nothing is compared and the
        // signal goes out even where the value stayed the same. Own values do not depend on the
        // parent and are skipped.
        if (!m_own[i])
            notify(Value(i));
    }
}

} // namespace ostrel
