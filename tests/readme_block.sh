# Sourced by the tests that run the README's recipes as they stand.
#
# readme_block README MARKER: writes to standard output the code block
# that follows the line "<!-- MARKER ...", between its ``` fences, and
# fails when there is none.
readme_block() {
  awk -v marker="<!-- $2" '
    index($0, marker) == 1 { found = 1; next }
    found && /^```[a-z]*$/ { inside = 1; found = 0; next }
    inside && /^```$/ { done = 1; exit }
    inside { print }
    END { exit done ? 0 : 1 }' "$1"
}
