#pragma once

#include <QList>
#include <QString>

#include <optional>

// A topic of the Markdown guide with its title, icon and the Markdown sample
// it shows. The samples are the same in every interface language.
class GuideSection
{
public:
    enum Case {
        headings,
        emphasis,
        lists,
        taskLists,
        links,
        images,
        codeInline,
        codeBlocks,
        blockquotes,
        tables,
        horizontalRules,
        combined,
    };

    constexpr GuideSection(Case value = headings)
        : m_case(value)
    {
    }

    // Every section in the guide's order.
    static QList<GuideSection> allCases();
    // The section whose raw value (its case name) this is, if any.
    static std::optional<GuideSection> fromRawValue(const QString &rawValue);

    Case value() const { return m_case; }
    QString rawValue() const;
    // The topic title in the current interface language.
    QString title() const;
    // The icon's symbol name.
    QString icon() const;
    // The sample: lines joined by single line feeds, none after the last.
    QString markdown() const;

    // An image address of the samples and the bundled picture (a resource
    // path) that the rendered guide shows in its place.
    struct SampleImage
    {
        QString address;
        QString resource;
    };
    static QList<SampleImage> sampleImages();

    friend bool operator==(GuideSection a, GuideSection b) { return a.m_case == b.m_case; }

private:
    Case m_case;
};
