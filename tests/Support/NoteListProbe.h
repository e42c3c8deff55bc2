#pragma once

#include "Library/NoteListController.h"

// Looks into the notes list's controller from a test.
class NoteListProbe
{
public:
    // Whether a search still waits for the typing pause or for its answer:
    // until then the list may change for the query entered.
    static bool isSearchPending(const NoteListController &controller)
    {
        return controller.m_search.isPending();
    }
};
