// What other subsystems use from the composers.
export { ImaginePanel } from './imagine/ImaginePanel';
export { AnimatePanel } from './animate/AnimatePanel';
