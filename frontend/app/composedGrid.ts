// What the grid's chunk brings: the grid and the modes it shows.
export { StudioGrid } from '../shell/layout/StudioGrid';
export { composeStudio } from './compose';
