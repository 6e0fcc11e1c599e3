// What the rest of the page uses from the Enhance panel.
export { EnhancePanel } from './EnhancePanel';
