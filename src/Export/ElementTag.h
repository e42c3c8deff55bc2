#pragma once

#include <libxml/tree.h>

#include <cstddef>

// The elements a chapter's content model tells apart, each read once from
// its name: the repair asks many questions of every element, and comparing
// small numbers costs a fraction of comparing names. Every other element
// is `other`, which no rule names.
enum class ElementTag : unsigned char {
    other,
    a,
    abbr,
    address,
    article,
    aside,
    b,
    bdi,
    bdo,
    br,
    canvas,
    caption,
    cite,
    code,
    col,
    colgroup,
    dd,
    del,
    details,
    dfn,
    dl,
    dt,
    em,
    fieldset,
    figcaption,
    figure,
    footer,
    h1,
    h2,
    h3,
    h4,
    h5,
    h6,
    header,
    i,
    img,
    input,
    ins,
    kbd,
    legend,
    li,
    mark,
    menu,
    nav,
    ol,
    p,
    pre,
    q,
    rp,
    rt,
    ruby,
    s,
    samp,
    section,
    small,
    span,
    strong,
    sub,
    summary,
    sup,
    table,
    tbody,
    td,
    tfoot,
    th,
    thead,
    tr,
    u,
    ul,
    var,
    wbr,
};

inline constexpr std::size_t elementTagCount = std::size_t(ElementTag::wbr) + 1;

// The tag of an element by its name, in any case.
ElementTag elementTag(const xmlChar *name);
