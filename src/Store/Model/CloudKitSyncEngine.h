#pragma once

class PersistenceController;

// Carries the persistence controller to the settings window's Sync tab,
// which asks it whether the store is mirrored to a cloud service. It does
// no synchronisation of its own.
class CloudKitSyncEngine
{
public:
    explicit CloudKitSyncEngine(PersistenceController &persistenceController)
        : m_persistenceController(persistenceController)
    {
    }

    PersistenceController &persistenceController() const { return m_persistenceController; }

private:
    PersistenceController &m_persistenceController;
};
