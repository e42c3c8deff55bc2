#pragma once

#include <QString>

#include <string_view>

// A line of a Markdown text as the block directive grammar reads it:
// "@name", "@name(arguments)", either followed by "{" to open a body, or a
// line holding only "}" to close one.
struct DirectiveLine
{
    enum class Role { Text, Bare, Opener, Closer };

    Role role = Role::Text;
    QString name;
    QString arguments;
    bool hasArguments = false;
    qsizetype closer = -1; // for a matched opener: the index of its closing line

    // Reads a line starting with "@"; false when it is no directive line.
    static bool read(const QString &line, DirectiveLine &out);

    // Whether a line holds only "}", with white space around it.
    static bool isClosing(std::string_view line);
};
