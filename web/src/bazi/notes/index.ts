// The prediction notes panel of the bazi inspector, loaded when its tab is first opened.
export { BaziPredictionNotes, default, type BaziPredictionNotesProps } from './BaziPredictionNotes';
