#pragma once

// What the result panel's main button does with a finished action result.
enum class AIActionResultType {
    replaceSelection,
    replaceDocument,
    insertAtTop,
    review,
    copyOnly,
};
