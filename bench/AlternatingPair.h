#pragma once

// Runs the two sides of one pair of a comparison back to back, the order
// turning with every pair, so that neither side always runs first (on a
// colder cache or a quieter machine). `pairs` counts the pairs run.
template <typename Counter, typename First, typename Second>
void runAlternating(Counter &pairs, First &&first, Second &&second)
{
    if (pairs++ % 2 == 0) {
        first();
        second();
    } else {
        second();
        first();
    }
}
