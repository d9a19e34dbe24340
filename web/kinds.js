// The kinds of step the bridge tells (web/bridge.cpp): the page reads its
// one table of them here and nowhere else. Each step's kind is an index into
// that table, whose rows are
//   name       the kind's name, such as 'push' or 'zero divisor'
//   error      whether the step writes an error line
//   precision  the digits its value is written with (0: it writes none)

// The kinds, as the program's bridge lists them.
export const readKinds = (engine) =>
    JSON.parse(engine.UTF8ToString(engine._calc_kinds()));

// No kinds: a session whose program has not loaded.
export const noKinds = () => [];

const named = (kinds, name) => kinds.find((k) => k.name === name);

// Whether a kind of step writes an error line.
export const isError = (kinds, name) => named(kinds, name)?.error === true;

// The digits a kind's value is written with, or undefined if it writes none.
export const precisionOf = (kinds, name) =>
    named(kinds, name)?.precision || undefined;
