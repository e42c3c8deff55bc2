#pragma once

#include <QRandomGenerator>
#include <QStringList>

// A vocabulary of a few thousand made-up words (some with Polish letters),
// the same on every run, for notes that read like real text.
inline QStringList madeUpWords()
{
    const QStringList syllables = {"ka", "wa", "żó", "ła", "mi", "sz", "ro", "ść",
                                   "ne", "po", "tr", "ąb", "le", "gę", "dy", "ni",
                                   "ko", "źr", "be", "ta", "ol", "em", "us", "cz"};
    QRandomGenerator random(7);
    QStringList words;
    for (int i = 0; i < 4000; ++i) {
        QString word;
        const int length = 1 + int(random.bounded(4));
        for (int s = 0; s < length; ++s)
            word += syllables[int(random.bounded(qsizetype(syllables.size())))];
        words.append(word);
    }
    return words;
}
