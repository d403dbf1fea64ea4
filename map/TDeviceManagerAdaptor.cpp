/*
 * Keeps map items in step with a TDevManager. It hooks the registry's OnChange, and on each change
 * it clears the items and asks OnCreateItem for one per device, in registry order. ItemOf and
 * DeviceOf convert by index.
 */
#include "map/TDeviceManagerAdaptor.h"

TDeviceManagerAdaptor::TDeviceManagerAdaptor(TDevManager* registry, TOnCreateItem onCreateItem)
    : OnCreateItem(std::move(onCreateItem))
    , m_registry(registry)
{
    if (m_registry) {
        // The earlier handler is kept, called after each Rebuild, and restored on destruction.
        m_previous = m_registry->OnChange;
        m_registry->OnChange = [this](TDevManager* sender) {
            Rebuild();
            if (m_previous)
                m_previous(sender);
        };
    }
    // Builds the first items now, without waiting for a change.
    Rebuild();
}

TDeviceManagerAdaptor::~TDeviceManagerAdaptor()
{
    // Puts the earlier handler back so the registry stops calling into this object.
    if (m_registry)
        m_registry->OnChange = m_previous;
}

void TDeviceManagerAdaptor::Rebuild()
{
    if (!m_registry)
        return;
    BeginUpdate();
    Clear();
    for (int i = 0; i < m_registry->Count(); ++i) {
        // Without OnCreateItem the loop adds nothing, and the list stays empty.
        if (!OnCreateItem)
            continue;
        if (std::unique_ptr<TNamedMapItem> item = OnCreateItem(m_registry->Devices(i)))
            Add(std::move(item));
    }
    EndUpdate();
}

TNamedMapItem* TDeviceManagerAdaptor::ItemOf(const TDev* dev) const
{
    return m_registry ? dynamic_cast<TNamedMapItem*>(Item(m_registry->IndexOf(dev))) : nullptr;
}

TDev* TDeviceManagerAdaptor::DeviceOf(const TMapItem* item) const
{
    const int i = IndexOf(item);
    return m_registry && i >= 0 ? m_registry->Devices(i) : nullptr;
}
