// The learners the tests of results files and of the LMS share.

// When their answers begin.
export const T0 = Date.parse('2027-01-01T09:00:00Z');

// A learner's results rows of set 3-42 from [line, step, program, guess,
// result, seconds after T0, attempt (1 if left out)].
export function rowsOf(learner, steps) {
  return steps.map(([line, step, program, guess, result, at, attempt = 1]) => ({
                     attempt,
                     set: '3-42',
                     learner,
                     time: T0 + at * 1000,
                     line,
                     step,
                     program,
                     guess,
                     result,
                   }));
}

// What Lovelace, Ada's record holds after set 3-42 (5 right, 2 wrong and 1
// shown of its 8 steps), at the question she left at.
export const ADA_RESUME = {
  set: '3-42',
  at: {line: 3, step: 3},
  right: 5,
  wrong: 2,
  shown: 1,
  written: 8
};
