// The qimen engine as the tool loads it: a chunk of its own, fetched on the
// first cast, so opening the divination workspace does not pay for it.
export { calculateQimen } from '../../engine/divination/qimen/engine';
