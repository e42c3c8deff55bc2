/*
 * Hosts the web view in a margin-free layout and owns the coordinator that drives it. Each owner
 * update first sets the theme's background and control colours, then goes to the coordinator.
 */
#include "Preview/Views/PreviewView.h"

#include "Preview/PreviewViewCoordinator.h"
#include "Preview/Views/WebEnginePreview.h"
#include "Rendering/HexColor.h"

#include <QVBoxLayout>

PreviewView::PreviewView(const PreviewViewFields &fields, QWidget *parent)
    : QWidget(parent)
    , m_webView(new WebEnginePreview(this))
    , m_coordinator(new PreviewViewCoordinator(*m_webView, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_webView);

    // Set before create, so the view can hand load finishes and navigation decisions to the
    // coordinator from the first load on.
    m_webView->setCoordinator(m_coordinator);
    showThemeBackground(fields.theme);
    m_coordinator->create(fields);
    // create does not take onScrollChanged; this update stores it. For the page just started, the
    // html matches, so nothing is held back.
    m_coordinator->update(fields);
}

PreviewView::~PreviewView()
{
    // The coordinator refers to the web view: let it go first.
    m_webView->setCoordinator(nullptr);
    delete m_coordinator;
    m_coordinator = nullptr;
}

void PreviewView::apply(const PreviewViewFields &fields)
{
    showThemeBackground(fields.theme);
    m_coordinator->update(fields);
}

void PreviewView::showThemeBackground(const Theme &theme)
{
    // A colour that does not parse leaves the previous background in place.
    const QColor background = HexColor::fromHex(theme.colors.background);
    if (background.isValid())
        m_webView->setPageBackground(background);
    m_webView->setDarkControls(theme.appearance == Theme::Appearance::Dark);
}
