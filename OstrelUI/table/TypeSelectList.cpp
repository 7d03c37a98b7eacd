/*
 * Connects a list's view and row data to the shared centre. A new view, or a window change of the
 * current one, runs updateRegistration(), which registers or unregisters the list, and destruction
 * unregisters it too. Questions about count and keys go first to a source that implements
 * TypeSelectSource, and otherwise to the values and JavaScript functions set as properties.
 */
#include "OstrelUI/table/TypeSelectList.h"

#include "OstrelUI/table/TypeSelectCenter.h"

#include <QQuickWindow>

namespace ostrel {

TypeSelectList::TypeSelectList(QObject *parent) : QObject(parent) {}

TypeSelectList::~TypeSelectList()
{
    TypeSelectCenter::shared()->unregisterList(this);
}

void TypeSelectList::setView(QQuickItem *view)
{
    if (view == m_view)
        return;
    // The handle holds one connection, so the previous view's is cut before it can be overwritten.
    // On the first call it is empty and this does nothing.
    disconnect(m_windowConnection);
    m_view = view;
    if (view)
        m_windowConnection = connect(view, &QQuickItem::windowChanged, this, &TypeSelectList::updateRegistration);
    // Runs after m_view is set, because it reads it. A view that is already in a window emits no
    // windowChanged, so this call registers it.
    updateRegistration();
    emit viewChanged();
}

void TypeSelectList::updateRegistration()
{
    if (m_view && m_view->window())
        TypeSelectCenter::shared()->registerList(this);
    else
        TypeSelectCenter::shared()->unregisterList(this);
}

void TypeSelectList::setSource(QObject *source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
}

void TypeSelectList::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    emit countChanged();
}

void TypeSelectList::setKeyFunction(const QJSValue &key)
{
    m_key = key;
    emit keyChanged();
}

void TypeSelectList::setListedFirstFunction(const QJSValue &function)
{
    m_listedFirst = function;
    emit isListedFirstChanged();
}

void TypeSelectList::setHasStep(bool hasStep)
{
    if (hasStep == m_hasStep)
        return;
    m_hasStep = hasStep;
    emit hasStepChanged();
}

bool TypeSelectList::isTarget() const
{
    return TypeSelectCenter::shared()->target() == this;
}

int64_t TypeSelectList::count() const
{
    // The cast gives null for no source, a destroyed one or one without the interface, and the
    // count property then answers.
    if (const auto *source = dynamic_cast<const TypeSelectSource *>(m_source.data()))
        return source->typeSelectCount();
    return m_count;
}

std::optional<std::string> TypeSelectList::key(int64_t row) const
{
    if (const auto *source = dynamic_cast<const TypeSelectSource *>(m_source.data()))
        return source->typeSelectKey(row);
    if (!m_key.isCallable())
        return std::nullopt;
    const QJSValue value = QJSValue(m_key).call({QJSValue(int(row))});
    // A key function that throws returns an error value, treated here as a row without a key.
    // Other results become text, so the number 7 gives "7".
    if (value.isUndefined() || value.isNull() || value.isError())
        return std::nullopt;
    return value.toString().toStdString();
}

bool TypeSelectList::hasListedFirst() const
{
    return m_listedFirst.isCallable();
}

bool TypeSelectList::listedFirst(int64_t row) const
{
    return m_listedFirst.isCallable() && QJSValue(m_listedFirst).call({QJSValue(int(row))}).toBool();
}

} // namespace ostrel
